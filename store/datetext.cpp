// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/datetext.h"

#include <QRegularExpression>

namespace DateText {

// Removes unquoted occurrences of the pattern letters in `letters` from a Qt
// date/time format, with the blanks around them.
static QString withoutFields(const QString &format, const QString &letters)
{
    QString out;
    // quoted flips at each apostrophe, so pattern letters inside quoted literal text are kept
    // rather than removed.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && letters.contains(c))
            continue;
        out += c;
    }
    // simplified() trims and collapses the blanks left where a field was taken out, so "HH:mm:ss
    // t" becomes "HH:mm:ss".
    return out.simplified();
}

QString shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The lookarounds match only a run of exactly two y's: "dd/MM/yy" becomes "dd/MM/yyyy", while
    // a format that already has "yyyy" is left as it is.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

QString longTimeFormat(const QLocale &locale)
{
    return withoutFields(locale.timeFormat(QLocale::LongFormat), QStringLiteral("t"));
}

QString fromDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, shortDateFormat(locale));
}

QString fromDateTime(const QDateTime &dateTime, const QLocale &locale)
{
    const QString day = fromDate(dateTime.date(), locale);
    const QTime time = dateTime.time();
    // Only hour, minute and second are compared, so a time with milliseconds but zero seconds
    // still renders as the date alone.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return day;
    return day + u' ' + locale.toString(time, longTimeFormat(locale));
}

QDate toDate(const QString &text, const QLocale &locale)
{
    // The locale's own short format is tried first; only when that yields an invalid date is ISO
    // tried, so ISO text reads the same in every locale.
    QDate date = locale.toDate(text, shortDateFormat(locale));
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    return date;
}

} // namespace DateText
