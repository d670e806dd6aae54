#pragma once

#include <QString>
#include <memory>

namespace SQLite {
class Database;
}

// Opening data.sql. The file is opened read-write and never created: a missing
// file is an error, never a new empty diary. Every connection waits a few
// seconds for another program that holds the file, writes each change through
// to the disk before it reports it done, and zeroes what a change frees, so
// that neither a deleted entry nor an old password lingers in the file.
namespace DiaryFile {

constexpr int BusyTimeoutMs = 5000;

// Throws StoreError with SQLite's result code and a description naming the file.
std::unique_ptr<SQLite::Database> open(const QString &path);

// Creates a new diary at `path` with the two tables and one password row
// holding `passwordHash`. Refuses to replace an existing file. Throws StoreError.
void create(const QString &path, const QString &passwordHash);

} // namespace DiaryFile
