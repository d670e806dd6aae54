#pragma once

#include "entrydate.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace SQLite {
class Database;
class Statement;
}

// One row of the diary table as SQLite hands it out. The views hold the
// stored UTF-8 bytes and are valid only while the row is being visited, so
// that a pass over a diary of many years copies nothing it does not need.
struct DiaryEntry
{
    qint64 row = 0;
    QByteArrayView text; // UTF-8; empty for Null as well, see textIsNull
    bool textIsNull = false;
    QByteArrayView storedDate;     // empty for Null
    std::optional<EntryDate> date; // empty when the stored text is not a day

    std::optional<QByteArrayView> textOrNull() const
    {
        return textIsNull ? std::nullopt : std::optional<QByteArrayView>(text);
    }
    QString decodedText() const { return QString::fromUtf8(text); }
};

// Fills `entry` from the current row of a query that selects rowid, yz, date.
void readEntry(const SQLite::Statement &query, DiaryEntry &entry);

// Visits every row of yz by date, rows of one date in row order. Throws
// StoreError when the file is no diary.
void forEachEntry(SQLite::Database &db, const std::function<void(const DiaryEntry &)> &visit);

qint64 entryCount(SQLite::Database &db);
