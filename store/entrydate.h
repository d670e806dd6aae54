// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QHashFunctions>
#include <QString>
#include <QTime>
#include <optional>

// The day of a diary row. The file stores it as "2026-12-13 00:00:00", at
// midnight for an entry's day; the exchange formats write it as ISO,
// "2026-12-13", or "2026-12-13T08:30:00" for a row that carries a time of day.
// Only those exact forms are read: a day query of the windows matches the
// stored text exactly, so any other spelling is not a day the program can see.
class EntryDate
{
public:
    explicit EntryDate(const QDate &day, const QTime &time = QTime(0, 0));

    static std::optional<EntryDate> fromStored(QByteArrayView text);
    static std::optional<EntryDate> fromIso(QStringView text);

    QDate day() const { return m_day; }
    QTime time() const { return m_time; }
    bool hasTimeOfDay() const { return m_time != QTime(0, 0); }

    QString stored() const;
    QString iso() const;
    // A LIKE pattern that every stored day at midnight matches.
    static QString storedMidnightPattern();

    friend bool operator==(const EntryDate &a, const EntryDate &b)
    {
        return a.m_day == b.m_day && a.m_time == b.m_time;
    }
    friend bool operator<(const EntryDate &a, const EntryDate &b)
    {
        return a.m_day != b.m_day ? a.m_day < b.m_day : a.m_time < b.m_time;
    }
    friend size_t qHash(const EntryDate &date, size_t seed = 0)
    {
        return qHashMulti(seed, date.m_day.toJulianDay(), date.m_time.msecsSinceStartOfDay());
    }

private:
    QDate m_day;
    QTime m_time;
};
