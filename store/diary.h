// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/diaryformat.h"
#include "store/draftfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

// An opened diary file: the connection its holder works through, and what
// can be asked of it without knowing the engine beneath. Moved, never copied;
// the connection closes when it goes.
class Diary
{
public:
    // As the windows open it: the checks of DiaryCheck first, read-write
    // unless the file or its folder cannot be written. Throws StoreError.
    static Diary open(const QString &path);
    // Any file, read-only and without the checks: to look at a file the
    // store refuses, or at a copy before it is trusted. Throws StoreError.
    static Diary inspect(const QString &path);

    Diary(Diary &&other) noexcept;
    Diary &operator=(Diary &&other) noexcept;
    ~Diary();
    Diary(const Diary &) = delete;
    Diary &operator=(const Diary &) = delete;

    const QString &path() const { return m_path; }
    // True when the file this diary has open is no longer the one at its
    // path: a new file was renamed over it (a sync service, a restore), or
    // it was removed. SQLite goes on reading the old file, and refuses every
    // change to it; one look at the path's inode, a few microseconds.
    bool fileMoved() const;
    // True when every change through this diary would fail.
    bool isReadOnly() const;
    // The password table's first row; nothing when it has none.
    std::optional<DiaryFormat::PasswordRow> passwordRow();
    // The key envelope in that row, when the diary's texts are sealed.
    std::optional<QVariant> keyEnvelope();
    // Whether the file has the tables and fields of a diary; false for any
    // other database, and for a file that is none.
    bool holdsDiaryTables();
    // What a draft of this diary's unsaved text is bound to now: its identity
    // and its count of the windows' saves. Throws StoreError.
    DraftFile::Binding draftBinding();
    // SQLite's full integrity check: an empty list when the file is sound,
    // otherwise the first few findings. Throws StoreError when the file is
    // no database at all.
    QStringList integrityProblems();

    // Days whose entry or change record the transaction under way changed,
    // told by ChangeRecord. When it commits, what they hold then is added to
    // this machine's journal of its own changes (ChangeJournal), for a diary
    // that keeps one: every diary open() opened does.
    void noteDayChanged(QByteArrayView day);
    bool keepsJournal() const { return m_keepsJournal; }

    // A change held from its start until commit(): rolled back when it goes
    // uncommitted. Immediate takes the write lock at once, so that nobody
    // changes a row between its reading and its writing; Exclusive keeps
    // readers out as well.
    class Transaction
    {
    public:
        enum class Kind { Immediate, Exclusive };
        explicit Transaction(Diary &diary, Kind kind = Kind::Immediate);
        // The same on a bare connection, for the store's own work before a
        // file is a Diary (its making, the write probe at opening).
        explicit Transaction(SQLite::Database &db, Kind kind = Kind::Immediate);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        // Commits the change; then the days it changed go into the journal.
        void commit();

    private:
        SQLite::Database &m_db;
        Diary *m_diary = nullptr;
        bool m_open = true;
    };

    // Stops every statement that runs on past `limit` while this lives, so
    // that a file built to make a reader loop for ever fails instead; passed()
    // says why. Callers report it as StoreError::WorkLimitPassed.
    class WorkLimit
    {
    public:
        WorkLimit(Diary &diary, std::chrono::milliseconds limit);
        ~WorkLimit();
        WorkLimit(const WorkLimit &) = delete;
        WorkLimit &operator=(const WorkLimit &) = delete;
        bool passed() const { return m_passed; }

    private:
        static int onProgress(void *self);
        SQLite::Database &m_db;
        std::chrono::steady_clock::time_point m_deadline;
        bool m_passed = false;
    };

    // For the store's own sources: the engine's connection, and a diary
    // made of one (a copy being built, say).
    SQLite::Database &connection() { return *m_db; }
    static Diary adopt(std::unique_ptr<SQLite::Database> db, const QString &path);

private:
    Diary(std::unique_ptr<SQLite::Database> db, QString path);

    std::unique_ptr<SQLite::Database> m_db;
    QString m_path;
    bool m_keepsJournal = false;
    QSet<QByteArray> m_changedDays;
};
