// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <string>

namespace SQLite {
class Database;
}

// The one place that knows how the diary file is laid out: its tables and
// fields, the query texts the windows send, and the password row. How a day
// is spelled in the file lives in EntryDate; how a text is kept, in
// DiaryEntries.
namespace DiaryFormat {

// The names as the file spells them.
inline constexpr char EntryTable[] = "yz";
inline constexpr char TextField[] = "yz";
inline constexpr char DateField[] = "date";
inline constexpr char DateIndex[] = "yz_date";
inline constexpr char PasswordTable[] = "admin";
inline constexpr char PasswordField[] = "pass";

struct NeededField
{
    const char *table;
    const char *field;
};
// The fields the program reads and writes; the tables may hold more.
inline constexpr NeededField NeededFields[]
    = {{EntryTable, TextField}, {EntryTable, DateField}, {PasswordTable, PasswordField}};

// The query texts of the windows' record sources. A day query carries the
// day as the user's locale writes it between '#' signs; the main window's
// opening query brackets the field name, the others do not.
enum class FieldSpelling { Bare, Bracketed };
QString entriesQuery();
QString dayQuery(const QString &dayText, FieldSpelling spelling = FieldSpelling::Bare);
QString passwordQuery();

// The store's own statements on the entry table. A row's SELECT gives its
// number, its text and its date, in that order. A day at midnight is stored
// as EntryDate spells it; a date kept as anything but text is no day.
enum class RowPick {
    All,            // every row, as the table keeps them
    ByRowNumber,    // ?1 = row number
    RowRange,       // ?1, ?2 = row numbers, both included
    FirstOfDate,    // ?1 = stored date: its first row
    OneDate,        // ?1 = stored date: its rows in row order
    OneDateNewest,  // ?1 = stored date: its rows, the last added first
    ByDate,         // every row by date (dates that are no text last), one date's rows in row order
    InRowOrder,     // every row by row number
    NewestDaysFirst // the rows whose date is text, the newest date first
};
std::string selectRows(RowPick pick);
std::string insertRow();       // ?1 text, ?2 date; the date is set only here
std::string setTextIfDateIs(); // ?1 text, ?2 row number, ?3 the date the row must still have
std::string setText();         // ?1 text, ?2 row number
std::string deleteRow();       // ?1 row number
std::string countRows();
std::string rowNumberRange(); // the least and the greatest row number
// The first row's number and date, of the whole table or (?1) of one date.
std::string firstRowNumber(bool ofOneDate);
// The dates that are text: between ?1 and ?2 in order; beyond ?1 either way
// in the order of nearness; the earliest.
std::string datesBetween();
enum class Beyond { Later, Earlier };
std::string datesBeyond(Beyond direction);
std::string earliestDate();
// How many days at midnight hold more than one row: ?1 is
// EntryDate::storedMidnightPattern().
std::string crowdedDays();

// The change record: one row a day, apart from the entry table so that the
// releases before it, which never look at it, go on reading and writing the
// file as ever. `day` is the entry table's stored date; `written` the UTC
// milliseconds of the day's last change; `machine` the id of the machine
// that made it (0: not known); `hash` a digest of the day's text (empty for
// a deleted day); `agreed` the digest of the version this copy's latest
// changes started from (empty: the day did not exist; Null: not known);
// `deleted` marks a deleted day (a tombstone). See ChangeRecord.
inline constexpr char ChangeTable[] = "yz_changes";
// Made by the first change that records itself, inside that change.
std::string createChangeTable();
std::string selectChange();     // ?1 day: written, machine, hash, agreed, deleted
std::string selectChanges();    // every record: day, written, machine, hash, agreed, deleted
std::string putChange();        // ?1 day, ?2 written, ?3 machine, ?4 hash, ?5 agreed, ?6 deleted
std::string setChangeDigests(); // ?1 hash, ?2 agreed, ?3 day
std::string pruneTombstones();  // ?1: the oldest `written` that stays
// The row number of the first row of a stored date (?1), text not read.
std::string firstRowOfDate();
// A row's stored date (?1 row number).
std::string dateOfRow();

// Makes the tables and the date index in an empty database, with one
// password row holding `storedPassword`, and gives it a new identity (see
// below). The caller owns the transaction.
void createTables(SQLite::Database &db, const QString &storedPassword);

// The first row of the password table, which is the only one that counts.
struct PasswordRow
{
    QVariant stored;       // the field's value, invalid for Null
    bool moreRows = false; // further rows, which nobody reads
};
// Empty when the table has no row. Throws StoreError.
std::optional<PasswordRow> readPasswordRow(SQLite::Database &db);
// The first row's number, the password not read: empty when there is none.
std::optional<qint64> firstPasswordRow(SQLite::Database &db);
// Sets the first row's password. Throws StoreError.
void writePassword(SQLite::Database &db, const QString &storedPassword);

// True when `table` exists as a table (not a view) and has `field`, in any
// letter case, as SQLite's names go.
bool hasTable(SQLite::Database &db, const char *table);
bool hasField(SQLite::Database &db, const char *table, const char *field);
bool hasDateIndex(SQLite::Database &db);

// Whether every text of the diary is sealed, so that a text found in the
// clear is known not to be the program's (planted): true whenever the
// password is kept as a key envelope. Only the password makes an envelope
// that opens, so whoever can write the file but does not know the password
// can neither take this state away (a hash in its place opens for nobody)
// nor give it: a header field could be cleared by anyone. A diary kept in
// the clear has no sealed text, whatever its header says. Throws StoreError.
bool everyTextSealed(SQLite::Database &db);
// Records the same in a bit of the header's user_version, for the releases
// that read it there; this release never does. Inside the caller's change,
// when there is one.
void recordEveryTextSealed(SQLite::Database &db);

// How many times the windows have changed an entry, in bits of the header's
// user_version that the releases before ignore: a draft of unsaved text is
// bound to it, so that a draft copied away and put back after a later save
// no longer opens. It counts modulo 2^23. Throws StoreError.
quint32 windowSaves(SQLite::Database &db);
// Counts one more, inside the caller's change.
void countWindowSave(SQLite::Database &db);

// The diary's identity, which names its backups: a random number, never 0,
// kept in the file's header as SQLite's application_id. A header field rather
// than a table, so the tables stay exactly those the program knows; the
// application_id rather than the user_version, which the write probe at
// opening rewrites; the diary's own rather than its folder's or file's name,
// so that two diaries both called data.sql keep apart, and a diary moved or
// restored from a backup (the online backup copies the header) goes on with
// its own backups. A byte copy of the file shares its identity.
// 0 while the diary has none (made by earlier versions). Throws StoreError.
quint32 identity(SQLite::Database &db);
// Gives the diary a new random identity unless it has one, in a change of
// its own; returns the identity. Throws StoreError (a diary that cannot be
// written, one held too long by another program).
quint32 giveIdentity(SQLite::Database &db);

} // namespace DiaryFormat
