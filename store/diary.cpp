// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diary.h"

#include "store/changejournal.h"
#include "store/diarycheck.h"
#include "store/diaryfile.h"
#include "store/password.h"
#include "store/sqliteerror.h"
#include "store/storeerror.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

// The journal flag starts false here, so only a diary made by open() keeps a journal; inspect and
// adopt leave it off.
Diary::Diary(std::unique_ptr<SQLite::Database> db, QString path) : m_db(std::move(db)), m_path(std::move(path)) { }

Diary::Diary(Diary &&other) noexcept = default;
Diary &Diary::operator=(Diary &&other) noexcept = default;
Diary::~Diary() = default;

Diary Diary::adopt(std::unique_ptr<SQLite::Database> db, const QString &path)
{
    return Diary(std::move(db), path);
}

Diary Diary::open(const QString &path)
{
    Diary diary(DiaryFile::open(path), path);
    diary.m_keepsJournal = true;
    return diary;
}

Diary Diary::inspect(const QString &path)
{
    return Diary(withStoreErrors(
                     [&] {
                         // Opened read-only and without DiaryFile::open's checks, so even a file
                         // the store would refuse can be looked at.
                         return std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                                                   SQLite::OPEN_READONLY);
                     },
                     path),
                 path);
}

bool Diary::fileMoved() const
{
    int moved = 0;
    // The engine is asked whether the open file still sits at its path; if that query itself fails
    // the answer is false, so a failure never reports a replaced file.
    if (sqlite3_file_control(m_db->getHandle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

bool Diary::isReadOnly() const
{
    return DiaryFile::isReadOnly(*m_db);
}

std::optional<DiaryFormat::PasswordRow> Diary::passwordRow()
{
    return DiaryFormat::readPasswordRow(*m_db);
}

std::optional<QVariant> Diary::keyEnvelope()
{
    const std::optional<DiaryFormat::PasswordRow> row = passwordRow();
    // A missing row and a row whose stored value is not an envelope both yield nothing.
    if (row && Password::isEnvelope(row->stored))
        return row->stored;
    return std::nullopt;
}

bool Diary::holdsDiaryTables()
{
    try {
        // The fields are checked in turn, and the first one missing decides false.
        for (const DiaryFormat::NeededField &needed : DiaryFormat::NeededFields)
            if (!DiaryFormat::hasField(*m_db, needed.table, needed.field))
                return false;
        return true;
    } catch (const StoreError &) {
        return false; // no database at all
    }
}

DraftFile::Binding Diary::draftBinding()
{
    return DraftFile::Binding{DiaryFormat::identity(*m_db), DiaryFormat::windowSaves(*m_db)};
}

QStringList Diary::integrityProblems()
{
    return DiaryCheck::integrityProblems(*m_db);
}

void Diary::noteDayChanged(QByteArrayView day)
{
    // Days are gathered only for a diary that keeps a journal; the set holds each day once however
    // often it changes.
    if (m_keepsJournal)
        m_changedDays.insert(day.toByteArray());
}

Diary::Transaction::Transaction(Diary &diary, Kind kind) : Transaction(diary.connection(), kind)
{
    m_diary = &diary;
    // Days left from an earlier transaction are dropped, so this one's commit journals only its
    // own changes.
    diary.m_changedDays.clear();
}

Diary::Transaction::Transaction(SQLite::Database &db, Kind kind) : m_db(db)
{
    // The lock is taken at BEGIN; the bare-connection form leaves m_diary null, so its commit
    // journals nothing.
    withStoreErrors([&] { m_db.exec(kind == Kind::Exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE"); }, {}, &m_db);
}

Diary::Transaction::~Transaction()
{
    if (!m_open)
        return;
    // Called on the raw handle so the destructor cannot throw; whether the rollback succeeded is
    // not looked at.
    sqlite3_exec(m_db.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr); // never throws
    if (m_diary)
        m_diary->m_changedDays.clear();
}

void Diary::Transaction::commit()
{
    // What the changed days hold is read inside the change, so that it is
    // exactly what commits.
    QList<ChangeJournal::Item> kept;
    if (m_diary && !m_diary->m_changedDays.isEmpty())
        kept = ChangeJournal::itemsOf(*m_diary, m_diary->m_changedDays);
    // m_open is cleared only once COMMIT succeeds: if it throws, the destructor still rolls back,
    // and the journal is appended to only after a commit that went through.
    withStoreErrors([&] { m_db.exec("COMMIT"); }, {}, &m_db);
    m_open = false;
    if (m_diary) {
        m_diary->m_changedDays.clear();
        ChangeJournal::append(m_diary->path(), kept);
    }
}

Diary::WorkLimit::WorkLimit(Diary &diary, std::chrono::milliseconds limit)
    : m_db(diary.connection()), m_deadline(std::chrono::steady_clock::now() + limit)
{
    // The handler runs every so many engine steps, a few microseconds apart.
    sqlite3_progress_handler(m_db.getHandle(), 10000, &WorkLimit::onProgress, this);
}

Diary::WorkLimit::~WorkLimit()
{
    // A count of zero and a null handler remove the handler, so later statements on the connection
    // run without a deadline.
    sqlite3_progress_handler(m_db.getHandle(), 0, nullptr, nullptr);
}

int Diary::WorkLimit::onProgress(void *self)
{
    auto *limit = static_cast<WorkLimit *>(self);
    // Once the deadline has passed m_passed stays set, so every later check interrupts as well
    // until this WorkLimit goes.
    if (std::chrono::steady_clock::now() > limit->m_deadline)
        limit->m_passed = true;
    return limit->m_passed ? 1 : 0; // non-zero interrupts the statement
}
