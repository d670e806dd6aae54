// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstddef>
#include <cstdint>

// The first byte of a fuzz input picks the user's locale, the rest is the
// text, read as UTF-8. Locales with other digits, other orders and other
// separators are in the list, since every date text depends on them.
namespace FuzzInput {

inline QLocale localeOf(uint8_t selector)
{
    static const QLocale locales[] = {
        QLocale::c(),
        QLocale(QLocale::Chinese, QLocale::China),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale(QLocale::Korean, QLocale::SouthKorea),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Persian, QLocale::Iran),
        QLocale(QLocale::Hindi, QLocale::India),
        QLocale(QLocale::Russian, QLocale::Russia),
    };
    return locales[selector % (sizeof locales / sizeof locales[0])];
}

// The days whose text the program writes: the windows' calendar goes from
// 1753 to 9999, and no text it makes names a year before 1 or after 9999.
// Outside them a day read from text need not read back (a negative year in
// Persian digits is written with a sign the reader does not take).
inline bool isWritableDay(const QDate &day)
{
    return day.isValid() && day.year() >= 1 && day.year() <= 9999;
}

inline QString textOf(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzInput
