// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"
#include "store/diaryentries.h"
#include "store/diarymerge.h"
#include "store/draftfile.h"
#include "store/password.h"
#include "store/storeerror.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class Diary;
class OpenResult;
class TextMemory;

// One field of the current row, by name. Value() is the stored value: a
// QString, a QDateTime (for the date field) or an invalid QVariant for Null.
class FieldRef
{
public:
    QVariant Value() const;
    void setValue(const QVariant &value);

private:
    friend class OpenResult;
    FieldRef(OpenResult &result, QString name) : m_result(result), m_name(std::move(name)) { }
    OpenResult &m_result;
    QString m_name;
};

// The open result of a record source: an updatable result tied to its
// table's rows, with one current row. Which rows it holds is fixed when the
// query runs; a field read fetches the row's stored value; Update and Delete
// write through at once. The diary table's rows are read, sealed and written
// by DiaryEntries, as the companion tool's are; the password row by
// DiaryFormat. The record source names the fields the windows use: yz and
// date of the diary table, pass of the password table.
class OpenResult
{
public:
    enum class Table { Entries, Password };

    // `key` is the record source's borrowed key, which seals and opens texts;
    // it is read at each use, so a key handed over later counts. So is
    // `memory`, told of each change of the diary table once it is committed.
    OpenResult(Diary &diary, const DataKey *const &key, TextMemory *const &memory, Table table,
               std::optional<DiaryEntries::Row> firstRow);

    bool BOF() const { return !m_firstRow.has_value(); }
    bool EOF_() const { return !m_firstRow.has_value(); }
    bool hasCurrentRow() const { return m_current.has_value(); }
    // Whether the diary table's first row holds a written entry: a text that
    // is neither Null nor empty. An empty entry never counts as written, so
    // it never blocks its day. A text that does not open (damaged, or plain
    // where every text is sealed) counts as written: nothing replaces it
    // unseen.
    bool holdsWrittenEntry();

    FieldRef Fields(const QString &name) { return FieldRef(*this, name); }

    void Edit();
    void AddNew();
    void Update();
    void Delete();

    // The password of the current row of the password table, read once and
    // compared with `typed`: whether it matched, the key it opened in a
    // sealed diary (handed to the caller, never kept here), and whether it
    // should be stored anew. Throws StoreError (EnvelopeDamaged for an
    // envelope that is no longer whole, NoPasswordRow when the table holds
    // none).
    Password::Check checkPassword(const QString &typed);
    // Stores `newPassword` as the current row's password. In a sealed diary
    // every text is sealed anew, all in one transaction, under a fresh key
    // with the new envelope, and that key is returned for the caller to hand
    // on: the diary opens with exactly one of the two passwords whenever it
    // stops. The record source's own key must be the diary's (NoKey).
    std::optional<DataKey> setPassword(const QString &newPassword);
    // Seals a diary kept in the clear under `password` (already checked), as
    // `mossvale-admin encrypt` does: a checked copy takes the file's place.
    // Returns the key its texts are sealed under now. The record source
    // still reads the file that was replaced: refresh it before more use.
    // Throws StoreError; after a failure the diary is as it was.
    DataKey encryptDiary(const QString &password);
    // Wraps the diary's `key` anew under `password` (already checked) with
    // this release's Argon2id settings, when the stored envelope was made
    // with weaker ones; one change. Returns whether it did. Throws StoreError.
    bool strengthenEnvelope(const QString &password, const DataKey &key);

private:
    friend class FieldRef;
    enum class Pending { None, Edit, AddNew };
    enum class Field { Text, Date, Password };

    Field fieldNamed(const QString &name) const;
    QVariant read(const QString &name) const;
    void write(const QString &name, const QVariant &value);
    const DiaryEntries::Row &currentRow() const;
    // The password table's first row is current, or StoreError (NoPasswordRow).
    void requirePasswordRow() const;
    // Reads and writes the diary table with the key, when there is one. A
    // diary whose texts are sealed is never written in the clear: without
    // its key, a change fails (NoKey).
    DiaryEntries::Writer entryWriter(bool changing) const;
    // A change of the entries from the windows, counted with it in one
    // transaction (DiaryFormat::countWindowSave). `sealing`: it writes a text.
    void countedChange(const std::function<void(DiaryEntries::Writer &)> &change, bool sealing = true);
    const DataKey &key() const;

    Diary &m_diary;
    const DataKey *const &m_key;
    TextMemory *const &m_memory;
    Table m_table;
    // The windows never move past the first row, so only it is kept: its
    // row number and, for a diary row, the stored date its text is sealed to.
    std::optional<DiaryEntries::Row> m_firstRow;
    std::optional<DiaryEntries::Row> m_current;
    Pending m_pending = Pending::None;
    std::optional<QVariant> m_pendingText;
    std::optional<QVariant> m_pendingDate;
};

// A record source: a database path and a query, and the query's open result.
// Setting the path or the query only records it; Refresh opens the file (once)
// and runs the query anew.
class DataControl
{
public:
    DataControl();
    ~DataControl();
    DataControl(const DataControl &) = delete;
    DataControl &operator=(const DataControl &) = delete;

    const QString &DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &path);
    const QString &RecordSource() const { return m_recordSource; }
    void setRecordSource(const QString &query);

    void Refresh();
    // The opening at the end of a window's loading: a failure is kept, not
    // thrown, and returned; the first use of Recordset() then fails with it.
    std::optional<StoreError> openAtLoad();
    // The copies an interrupted encryption had left that openAtLoad removed.
    const QStringList &removedLeftovers() const { return m_removedLeftovers; }

    // The diary's key, borrowed from whoever the password window handed it
    // to, for sealing and opening texts; nullptr for a diary kept in the
    // clear. The owner keeps it alive (and in place) while this record
    // source is in use.
    void useKey(const DataKey *key) { m_key = key; }
    const DataKey *borrowedKey() const { return m_key; }
    // The texts the windows hold in memory for their searches, borrowed as
    // the key is: each change made through this record source is told to it.
    void useMemory(TextMemory *memory) { m_memory = memory; }

    // Which days hold a written entry, for the windows' calendar and their
    // next and previous entry: the days from `first` to `last`, and the
    // nearest one after or before `day` (nothing at either end). Found
    // through the date index of the diary this record source has open; a day
    // whose entry is empty is left out, as the go label calls it not written.
    // Throws StoreError (NotOpen before the first Refresh).
    QList<QDate> daysWithEntries(const QDate &first, const QDate &last);
    std::optional<QDate> dayWithEntryAfter(const QDate &day);
    std::optional<QDate> dayWithEntryBefore(const QDate &day);

    // What a draft of unsaved text is bound to now (DraftFile::Binding).
    // Throws StoreError (NotOpen before the first Refresh).
    DraftFile::Binding draftBinding();

    bool isOpen() const { return m_result != nullptr; }
    // Puts back what this machine wrote and the file lacks, with the
    // borrowed key (JournalReplay::bringBack): after the right password, and
    // once the record sources follow a replaced file. Throws StoreError
    // (NotOpen before the first Refresh).
    DiaryMerge::Report bringBackOwnChanges();

    // Whether the file this record source has open is no longer the one at
    // its path (Diary::fileMoved): a new file was put in its place, or it is
    // gone. False before the first Refresh.
    bool fileReplaced() const;
    // Opens the file now at the path and runs the query anew on it. Throws
    // StoreError; after a failure the record source is not open.
    void reopen();
    // Whether this record source's key opens the diary it has open as it
    // opened the one `before` has open: the two files hold the same stored
    // password (one envelope wraps one key), or the key opens this one's
    // texts. Without a key (a diary kept in the clear), the same stored
    // password alone. Throws StoreError.
    bool sameKeyAs(DataControl &before);
    // True once opened on a diary that cannot be written: every change fails.
    bool readOnly() const;
    OpenResult &Recordset();

private:
    Diary &openDiary();
    // Whether `day`'s first row holds a text that is not empty; one that does
    // not open counts as written.
    static bool dayHoldsWrittenEntry(DiaryEntries::Writer &rows, const QDate &day);

    QString m_databaseName;
    QString m_recordSource;
    QString m_openedPath;
    std::unique_ptr<Diary> m_diary;
    std::unique_ptr<OpenResult> m_result;
    std::optional<StoreError> m_openError;
    QStringList m_removedLeftovers;
    const DataKey *m_key = nullptr;
    TextMemory *m_memory = nullptr;
};
