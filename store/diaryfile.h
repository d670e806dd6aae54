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

// Checks the file first (see DiaryCheck) and refuses a folder, a missing or
// empty file, a file that is no database or is damaged, and a diary without
// its tables and fields, leaving the file as it was. A diary that cannot be
// written opens for reading only. Throws StoreError with SQLite's result code
// or DiaryCheck's number and a description naming the file.
std::unique_ptr<SQLite::Database> open(const QString &path);

// True when the connection can only read: every change through it fails.
bool isReadOnly(SQLite::Database &db);

// Creates a new diary at `path` with the two tables and one password row
// holding `passwordHash`, readable and writable by its owner only (0600).
// Refuses to replace an existing file. Throws StoreError.
void create(const QString &path, const QString &passwordHash);

} // namespace DiaryFile
