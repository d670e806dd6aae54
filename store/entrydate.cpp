// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/entrydate.h"

namespace {

char16_t code(char c)
{
    return static_cast<unsigned char>(c);
}
char16_t code(QChar c)
{
    return c.unicode();
}

// Reads `count` decimal digits at `at`; -1 when any of them is not a digit.
template<typename Text> int digits(const Text &text, qsizetype at, int count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = code(text[i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd" followed, when `timeSeparator` is given, by that character and
// "HH:mm:ss"; nothing else.
template<typename Text> std::optional<EntryDate> parse(const Text &text, std::optional<char> timeSeparator)
{
    const qsizetype size = text.size();
    if (size != 10 && !(timeSeparator && size == 19))
        return std::nullopt;
    if (code(text[4]) != u'-' || code(text[7]) != u'-')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const QDate day(year, digits(text, 5, 2), digits(text, 8, 2));
    if (year < 1 || !day.isValid()) // QDate takes -1 for a year before Christ
        return std::nullopt;
    if (size == 10)
        return EntryDate(day);
    if (code(text[10]) != code(*timeSeparator) || code(text[13]) != u':' || code(text[16]) != u':')
        return std::nullopt;
    const QTime time(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
    if (!time.isValid())
        return std::nullopt;
    return EntryDate(day, time);
}

} // namespace

EntryDate::EntryDate(const QDate &day, const QTime &time) : m_day(day), m_time(time) { }

std::optional<EntryDate> EntryDate::fromStored(QByteArrayView text)
{
    // The stored form always spells the time, midnight included.
    if (text.size() != 19)
        return std::nullopt;
    return parse(text, ' ');
}

std::optional<EntryDate> EntryDate::fromIso(QStringView text)
{
    return parse(text, 'T');
}

namespace {

// "2026-12-13", then " 08:30:00" or "T08:30:00" when `separator` is given;
// written by hand, as an export or import formats one for every row.
QString format(const QDate &day, const QTime &time, char16_t separator)
{
    char16_t text[19];
    auto put = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = static_cast<char16_t>(u'0' + value % 10);
    };
    put(0, day.year(), 4);
    text[4] = u'-';
    put(5, day.month(), 2);
    text[7] = u'-';
    put(8, day.day(), 2);
    if (separator == 0)
        return QString(reinterpret_cast<const QChar *>(text), 10);
    text[10] = separator;
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

} // namespace

QString EntryDate::stored() const
{
    return format(m_day, m_time, u' ');
}

QString EntryDate::storedMidnightPattern()
{
    const QString midnight = EntryDate(QDate(2000, 1, 1)).stored();
    return u'%' + midnight.mid(midnight.indexOf(u' '));
}

QString EntryDate::iso() const
{
    return format(m_day, m_time, hasTimeOfDay() ? u'T' : char16_t(0));
}
