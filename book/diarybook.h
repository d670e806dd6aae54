// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPageSize>
#include <QString>

class Diary;

// The diary as a printable book: a title page with the diary's name and the
// days it spans, a heading for each month on a new page, each day under its
// Gregorian and lunar date and weekday, its text with its line breaks, and
// page numbers. Written as a PDF through Qt's own text layout (the Chinese
// font embedded), or as one HTML page that a browser prints the same way.
// Both the window and mossvale-admin make it.
namespace DiaryBook {

inline const QString Name = QStringLiteral("日记本");

struct Day
{
    QDate day;
    QString text;
};

struct Book
{
    QList<Day> days; // in date order
    // The range asked for; an open end is taken from the days themselves.
    QDate from;
    QDate to;
};

// The days from `from` to `to` (an invalid date leaves that end open) that
// hold a written entry loadable in the window: a day at midnight, its text
// neither Null nor empty nor planted. Sealed texts are opened with `key`.
// Throws StoreError.
QList<Day> readDays(Diary &diary, const DataKey *key, const QDate &from, const QDate &to);
// Whether `day` lies in the range from `from` to `to`, either end open when invalid.
bool inRange(const QDate &day, const QDate &from, const QDate &to);

// The title: the diary's name and the range.
QString title(const Book &book);
// A4, or Letter where the user's locale prints on it (LC_PAPER).
QPageSize localePageSize();
// The page size for paper `widthMm` wide, as the locale gives it.
QPageSize pageSizeForPaperWidth(int widthMm);

// The book as one HTML page, UTF-8.
QByteArray html(const Book &book, const QPageSize &pageSize);
// The book as a PDF whose only metadata is the title.
QByteArray pdf(const Book &book, const QPageSize &pageSize);

} // namespace DiaryBook
