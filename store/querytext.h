// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The query texts the windows send: "select * from T", optionally followed by
// "where date=#...#" or "where [date]=#...#". Keywords are read without regard
// to letter case, as the diary's query dialect always did.
struct DiaryQuery
{
    QString table;
    // Set when the query picks one day: the text between the '#' signs read as
    // a date under the user's locale. Rows match that day at midnight exactly.
    std::optional<QDate> day;
};

// Throws StoreError (QueryNotUnderstood, DateNotReadable) for any other text.
DiaryQuery parseQueryText(const QString &text);
