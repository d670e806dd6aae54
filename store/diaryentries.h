// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/changerecord.h"
#include "store/datakey.h"
#include "store/entrydate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Diary;
namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// One row of the diary table. The views are valid only while the row is
// being visited, so that a pass over a diary of many years copies nothing it
// does not need: a clear text is a view of SQLite's own bytes, a sealed one
// of the opened text kept in `opened`.
struct DiaryEntry
{
    qint64 row = 0;
    QByteArrayView text; // UTF-8; empty for Null as well, see textIsNull
    bool textIsNull = false;
    bool textIsSealed = false; // stored sealed, and opened with the diary's key
    // Stored in the clear in a diary whose texts are all sealed (see
    // DiaryFormat::everyTextSealed): not written by the program.
    bool textIsPlanted = false;
    QByteArrayView storedDate;     // empty for Null
    std::optional<EntryDate> date; // empty when the stored value is not a day
    QByteArray opened;

    std::optional<QByteArrayView> textOrNull() const
    {
        return textIsNull ? std::nullopt : std::optional<QByteArrayView>(text);
    }
    QString decodedText() const { return QString::fromUtf8(text); }
    // The day as messages name it: its ISO date, or the stored value as it is.
    QString dayName() const { return date ? date->iso() : QString::fromUtf8(storedDate); }
};

// Reading and writing the diary table's rows (diaryentries.cpp), the
// calendar's questions (entrycalendar.cpp), sealing every text anew
// (entryresealing.cpp) and what verify counts (entrycensus.cpp); the
// statements themselves are DiaryFormat's. `key` is the
// diary's data key when its texts are sealed, nullptr when they are kept in
// the clear; a sealed text met without a key, or one that does not open,
// throws StoreError (NoKey, EntryDamaged) naming the row's day.
namespace DiaryEntries {

// Fills `entry` from the current row of a DiaryFormat::selectRows() query. `everySealed`
// is the diary's DiaryFormat::everyTextSealed: a text in the clear is then
// marked planted.
void readEntry(const SQLite::Statement &query, DiaryEntry &entry, const DataKey *key = nullptr,
               bool everySealed = false);
// The same, for a loop over many rows that holds the key's access throughout.
void readEntryWith(const SQLite::Statement &query, DiaryEntry &entry, const DataKey::Access *access,
                   bool everySealed = false);
// The row number and the date alone, the text not read.
void readRowDate(const SQLite::Statement &query, DiaryEntry &entry);

// Visits every row by date, rows of one date in row order; a planted text is
// handed on marked so (textIsPlanted), for the visitor to leave out. Throws
// StoreError.
void forEach(Diary &diary, const std::function<void(const DiaryEntry &)> &visit, const DataKey *key = nullptr);

qint64 count(Diary &diary);

// The first row of every date stored as text, by date, its text not opened:
// the row number, the stored date, and the stored value of the text field as
// it lies in the file (sealed bytes, or text in the clear; empty for Null,
// with `isNull`). Equal values of one diary key hold equal texts. Throws
// StoreError.
struct StoredValue
{
    qint64 row = 0;
    QByteArrayView storedDate;
    QByteArrayView value;
    bool isNull = false;
    bool isSealed = false;
};
void forEachFirstOfDate(Diary &diary, const std::function<void(const StoredValue &)> &visit);
// The same one row at a time, for a reader that walks two diaries side by
// side. current() is valid until the next call of next().
class FirstRowsByDate
{
public:
    explicit FirstRowsByDate(Diary &diary);
    ~FirstRowsByDate();
    FirstRowsByDate(const FirstRowsByDate &) = delete;
    FirstRowsByDate &operator=(const FirstRowsByDate &) = delete;
    // Moves to the next date's first row; false past the last. Throws StoreError.
    bool next();
    const StoredValue &current() const { return m_current; }

private:
    SQLite::Database &m_db;
    std::unique_ptr<SQLite::Statement> m_query;
    QByteArray m_lastDate;
    bool m_any = false;
    StoredValue m_current;
};
// The same for the stored dates `days` alone, in their order; a day without
// a row is passed over.
void forEachFirstOfDate(Diary &diary, const QList<QByteArray> &days,
                        const std::function<void(const StoredValue &)> &visit);

// Whether `key` opens the texts of `diary`: its first sealed text opens with
// it. False when it does not, and when no text is sealed to tell by. Throws
// StoreError when the file cannot be read.
bool keyOpens(Diary &diary, const DataKey &key);

// A row's date as the file keeps it: the bytes a sealed text is bound to;
// nothing for Null.
using StoredDate = std::optional<QByteArray>;

// One row of the diary table, owning what it holds. Read through a Writer, a
// planted text throws StoreError (EntryPlanted) naming the day.
struct Row
{
    qint64 row = 0;
    StoredDate storedDate;
    std::optional<QByteArray> text; // UTF-8, opened; nothing for Null (or when not read)
};

// The first row in row order of `day` at midnight, or of the whole table:
// its row number and stored date, its text not read. Throws StoreError.
std::optional<Row> firstRow(Diary &diary, const std::optional<EntryDate> &day);

// The days from `first` to `last` that hold a row at midnight (the rows the
// windows load), in order, read from the date index alone: no text is read.
// Throws StoreError.
QList<QDate> daysWithEntries(Diary &diary, const QDate &first, const QDate &last);
// The nearest such day after `day`, or before it; nothing at either end.
std::optional<QDate> dayWithEntryAfter(Diary &diary, const QDate &day);
std::optional<QDate> dayWithEntryBefore(Diary &diary, const QDate &day);

// The one place where a row of the diary table is read, sealed and written,
// for the record source, import and merge alike. A text is sealed under the
// key, bound to the row's stored date, when there is a key; without one it is
// kept in the clear. A change of a day's first row writes the day's change
// record (ChangeRecord) in the same transaction: the caller's, or one of its
// own. Statements are prepared on first use and kept for many rows. Throws
// StoreError.
class Writer
{
public:
    explicit Writer(Diary &diary, const DataKey *key = nullptr);
    Writer(Writer &&other) noexcept;
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // The first row of a day in row order, or a row by its number: nothing
    // when there is none.
    std::optional<Row> firstOf(const EntryDate &date);
    std::optional<Row> read(qint64 row);
    // Adds a row; returns its number.
    qint64 add(const StoredDate &date, const std::optional<QByteArray> &text);
    qint64 add(const EntryDate &date, const std::optional<QByteArray> &text);
    // Sets the text of `row`, sealed to `date`, the date it was read with.
    // A row gone or moved to another day since is no current row (NoCurrentRow):
    // nothing is written.
    void setText(qint64 row, const StoredDate &date, const std::optional<QByteArray> &text);
    void remove(qint64 row);

private:
    std::optional<qint64> firstRowOf(const QByteArray &date);
    ChangeRecord::Keeper &changes();
    // The digest of a row's text as it is now; nothing when it cannot be read.
    std::optional<QByteArray> digestOfRow(qint64 row);
    // What a change of `row` needs to record its day: the record before it,
    // and the digest of the text before it for a day without one. Nothing
    // when the row is not its date's first.
    struct DayBefore
    {
        std::optional<ChangeRecord::Record> record;
        std::optional<QByteArray> previous;
    };
    std::optional<DayBefore> dayBefore(const StoredDate &date, qint64 row);
    // Records the day by its first row as it is now (none: deleted).
    void recordDay(const QByteArray &date, const std::optional<ChangeRecord::Record> &before,
                   const std::optional<QByteArray> &previous);

    struct Statements;
    Diary &m_diary;
    const DataKey *m_key;
    std::unique_ptr<Statements> m_statements;
};

// Seals every text anew under `fresh`: sealed texts are opened with `old`,
// texts in the clear are sealed as they are (`old` may be nullptr for a
// diary that had no key). A sealed text that does not open with `old` is
// left as it is: nothing could read it anyway; so is a planted text. Runs
// inside the caller's
// transaction. Returns the number of texts sealed. Throws StoreError.
qint64 resealAll(Diary &diary, const DataKey *old, const DataKey &fresh);

// What `verify` counts in the diary table.
struct Census
{
    qint64 entries = 0;
    qint64 crowdedDays = 0; // days with more than one row
    qint64 timedRows = 0;   // rows whose date carries a time of day
    qint64 undatedRows = 0; // rows whose date is no day at all
    qint64 nullTexts = 0;
    qint64 sealedTexts = 0;
    QStringList plantedDays; // the same once every text was sealed: not the program's
};
// With `key`, every sealed text is opened as well; those that do not open are
// listed in `damagedDays`. Without one, only the structure is looked at.
Census census(Diary &diary, bool diaryIsSealed, const DataKey *key, QStringList *damagedDays);

} // namespace DiaryEntries
