// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/keyenvelope.h"

#include <QList>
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
// How long a connection waits for another program that holds the file:
// BusyTimeoutMs, unless a test shortened it where the wait is not what it tests.
int busyTimeoutMs();
void setBusyTimeoutForTesting(int milliseconds);

// Checks the file first (see DiaryCheck) and refuses a folder, a missing or
// empty file, a file that is no database or is damaged, and a diary without
// its tables and fields, leaving the file as it was. A diary that cannot be
// written opens for reading only. Throws StoreError with SQLite's result code
// or the store's own number and a description naming the file.
std::unique_ptr<SQLite::Database> open(const QString &path);

// The diary's own full path: through links to the file itself, or as given
// (made absolute) while there is no file yet. What is named after the diary
// (its lock and draft in the state folder, the second start's call) follows it.
QString fullPath(const QString &path);

// From now on this process opens the diary at `path` for reading only: it
// could not take the diary's lock (a folder that takes no lock file), so
// another copy of the program may take it later and write; two writers never
// share one diary.
void keepReadOnly(const QString &path);

// True when the connection can only read: every change through it fails.
bool isReadOnly(SQLite::Database &db);

// A rollback journal or write-ahead log left at a diary's path by a change
// that was cut off belongs to the file that was there then: SQLite would play
// it into any new file put at that path. Before a file is put there, such
// files are renamed to `<name>.stale-<UTC time>`; each move is returned, so
// that the caller can say so.
struct MovedAside
{
    QString from;
    QString to;
};
QList<MovedAside> moveAsideJournals(const QString &path);

// Creates a new diary at `path`, readable by its owner only: the two tables and
// one password row. Refuses to replace an existing file. Throws StoreError.
// A sealed diary keeps its texts sealed under a fresh data key, whose envelope
// `password` opens; this is what new diaries are. A journal left at the path
// is moved aside first (see moveAsideJournals), and the moves returned.
// `settings` are Argon2id's for the envelope; the envelope carries them, so
// any setting opens the same way.
QList<MovedAside> createSealed(const QString &path, const QString &password,
                               const KeyEnvelope::Settings &settings = KeyEnvelope::defaultSettings());
// A diary whose password row holds `storedPassword` as it is (a hash), with
// texts in the clear: as diaries were before sealing.
QList<MovedAside> createPlain(const QString &path, const QString &storedPassword);

} // namespace DiaryFile
