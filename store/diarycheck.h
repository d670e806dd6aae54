// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

// What a file must be before the program reads or writes it as the diary.
// Every check only reads: a file that fails one is left exactly as it was.
// Each failure is a StoreError; causes the engine has a code for keep that
// code (SQLite's 26 for a file that is no database, 11 for a damaged one, 5
// for a file held by another program), the others use the store's own.
namespace DiaryCheck {

// Before the engine sees the path: a folder, a missing file, a file of zero
// bytes (the engine would take it for an empty database).
void beforeOpening(const QString &path);

// On the opened connection: the file is a database, its pages pass the
// engine's quick check, and the tables and fields the windows use are there.
// The quick check reads the whole file, so it runs once per file in a run:
// every window opens the diary anew, and a large diary would make each
// opening as slow as the first.
void afterOpening(SQLite::Database &db, const QString &path);

// Asks the engine to start a change and rolls it back at once, so nothing
// reaches the file. False when the file or its folder cannot be written.
bool canWrite(SQLite::Database &db);

// SQLite's full integrity check (every page, index and row): an empty list
// when the file is sound, otherwise the first few findings. Throws
// StoreError when the file is no database at all.
QStringList integrityProblems(SQLite::Database &db);

} // namespace DiaryCheck
