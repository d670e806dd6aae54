// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates as the user reads and types them: the short date format of the user's
// locale, with the year always in four digits so that every day survives being
// rendered and read back (a two-digit year would turn 2026 into 1926).
namespace DateText {

QString shortDateFormat(const QLocale &locale = QLocale());
// The long time format without its time-zone field.
QString longTimeFormat(const QLocale &locale = QLocale());

QString fromDate(const QDate &date, const QLocale &locale = QLocale());
// A date with a time of day: short date, a blank, the long time; midnight
// renders as the date alone.
QString fromDateTime(const QDateTime &dateTime, const QLocale &locale = QLocale());

// Reads text written by fromDate (ISO "YYYY-MM-DD" is taken as well). Returns
// an invalid date when the text is no date.
QDate toDate(const QString &text, const QLocale &locale = QLocale());

} // namespace DateText
