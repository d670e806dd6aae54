// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/diaryentries.h"
#include "store/keyenvelope.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DataKey;
class Diary;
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
// The quick check reads the whole file, so it runs once per file in a run
// (a file put in the diary's place later is another file):
// every window opens the diary anew, and a large diary would make each
// opening as slow as the first.
void afterOpening(SQLite::Database &db, const QString &path);

// Asks the engine to start a change and rolls it back at once, so nothing
// reaches the file. False when the file or its folder cannot be written. The
// probe does not wait for another program: while one holds the file, whether
// the system lets this process write the file and its folder decides. The
// connection waits `busyTimeoutMs` again afterwards.
bool canWrite(SQLite::Database &db, int busyTimeoutMs);

// SQLite's full integrity check (every page, index and row): an empty list
// when the file is sound, otherwise the first few findings. Throws
// StoreError when the file is no database at all.
QStringList integrityProblems(SQLite::Database &db);

// A table or field the windows use that a file lacks: a missing table is
// named once, without a field.
struct MissingPart
{
    const char *table;
    const char *field; // nullptr: the whole table is missing
};
// In the order of DiaryFormat::NeededFields. Throws StoreError.
QList<MissingPart> missingParts(SQLite::Database &db);

// What a file holds, looked at without refusing anything and without
// changing it: for `verify`, and for `backup` and `restore` before they trust
// a copy. The same checks as the opening's, reported whole instead of
// stopping at the first.
struct Inspection
{
    // The file is no SQLite database that can be read: the engine's words.
    // Nothing else was looked at.
    std::optional<QString> unreadable;
    QStringList integrity; // the integrity check's findings; empty when sound
    QList<MissingPart> missing;
    bool dateIndexMissing = false;

    enum class Password { NotRead, Missing, Null, Envelope, DamagedEnvelope, Hash, Empty, InTheClear };
    Password password = Password::NotRead;
    KeyEnvelope::Settings envelope; // for Envelope
    QString envelopeDamage;         // for DamagedEnvelope: what is wrong with it
    bool morePasswordRows = false;

    // When the diary table could be read. With a key, every sealed text was
    // opened as well; those that did not open are listed by day.
    std::optional<DiaryEntries::Census> census;
    QStringList damagedDays;
    // The tables could not be read to the end: the store's words.
    std::optional<QString> readFailure;

    // Copies an interrupted encryption left beside the diary, their texts
    // possibly in the clear (DiaryEncryption::leftovers).
    QStringList leftovers;

    bool sealed() const { return password == Password::Envelope || password == Password::DamagedEnvelope; }
};
Inspection inspect(Diary &diary, const DataKey *key = nullptr);

} // namespace DiaryCheck
