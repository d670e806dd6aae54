// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diarycheck.h"

#include "store/diary.h"
#include "store/diaryencryption.h"
#include "store/diaryformat.h"
#include "store/password.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace DiaryCheck {

namespace {

// How many of the quick check's findings a message quotes.
constexpr int FindingsQuoted = 3;

StoreError damaged(const QString &path, const QString &finding)
{
    return StoreError(EngineCode::sqlite(SQLITE_CORRUPT),
                      StoreText::tr("the diary file %1 is damaged: %2").arg(path, finding));
}

// The engine's own failures while reading the file, told with the file's name.
StoreError readFailure(const SQLite::Exception &e, const QString &path)
{
    const QString engine = QString::fromUtf8(e.what());
    const EngineCode code = engineCode(e);
    switch (code.code) {
    case SQLITE_NOTADB:
        return StoreError(code, StoreText::tr("the diary file %1 is no database file: %2").arg(path, engine));
    case SQLITE_CORRUPT:
        return StoreError(code, StoreText::tr("the diary file %1 is damaged: %2").arg(path, engine));
    case SQLITE_BUSY:
        return StoreError(code, StoreText::tr("the diary file %1 is held by another program: %2").arg(path, engine));
    default:
        return storeErrorFrom(e, StoreText::tr("cannot read the diary file %1").arg(path));
    }
}

} // namespace

void beforeOpening(const QString &path)
{
    const QFileInfo file(path);
    if (file.isDir())
        throw StoreError(StoreError::IsAFolder, StoreText::tr("%1 is a folder, not a diary file").arg(path));
    if (!file.exists())
        throw StoreError(StoreError::Missing, StoreText::tr("there is no diary file %1").arg(path));
    if (file.size() == 0)
        throw StoreError(StoreError::EmptyFile,
                         StoreText::tr("the diary file %1 is empty (0 bytes): it holds no diary").arg(path));
}

namespace {

// The file's inode: what tells a file apart from another put at its path.
quint64 fileNumber(const QString &path)
{
    struct stat info
    { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

} // namespace

void afterOpening(SQLite::Database &db, const QString &path)
{
    static std::mutex checkedLock;
    static QSet<QString> checked;
    // A file renamed over the diary (a sync service, a restore) is another
    // file at the same path: it is checked in its turn.
    const QString file = QFileInfo(path).canonicalFilePath() + u'@' + QString::number(fileNumber(path));
    try {
        std::unique_lock lock(checkedLock);
        if (!checked.contains(file)) {
            lock.unlock();
            SQLite::Statement check(db, "PRAGMA quick_check(" + std::to_string(FindingsQuoted) + ")");
            QStringList findings;
            while (check.executeStep()) {
                const QString finding = QString::fromUtf8(check.getColumn(0).getText());
                if (finding != QLatin1String("ok"))
                    findings << finding;
            }
            if (!findings.isEmpty())
                throw damaged(path, findings.join(QStringLiteral("; ")));
            lock.lock();
            checked.insert(file);
        }

        const QList<MissingPart> missing = missingParts(db);
        if (!missing.isEmpty() && !missing.first().field)
            throw StoreError(
                StoreError::MissingTable,
                StoreText::tr("the diary file %1 has no table %2").arg(path, QLatin1String(missing.first().table)));
        if (!missing.isEmpty())
            throw StoreError(
                StoreError::MissingField,
                StoreText::tr("the table %2 of the diary file %1 has no field %3")
                    .arg(path, QLatin1String(missing.first().table), QLatin1String(missing.first().field)));
    } catch (const SQLite::Exception &e) {
        throw readFailure(e, path);
    }
}

bool canWrite(SQLite::Database &db, int busyTimeoutMs)
{
    if (sqlite3_db_readonly(db.getHandle(), "main") == 1)
        return false;

    // Another program in the middle of a change says nothing about whether
    // this one could write: the probe does not wait for it.
    db.setBusyTimeout(0);
    bool writable = true;
    try {
        // Never committed: the guard rolls the probe back as it goes.
        Diary::Transaction probe(db);
        // Rewriting the header field with its own value makes the engine
        // open its rollback journal beside the file, as any change would.
        withStoreErrors([&] {
            const int version = db.execAndGet("PRAGMA user_version").getInt();
            db.exec("PRAGMA user_version = " + std::to_string(version));
        });
    } catch (const StoreError &e) {
        const int code = e.engine().code;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            // Held this moment by another connection (this program's backup
            // checks the file as the window does): the file system says what
            // the probe could not.
            const QByteArray file = QByteArray(db.getFilename().c_str());
            const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
            writable = ::access(folder.constData(), W_OK) == 0 && ::access(file.constData(), W_OK) == 0;
        } else {
            writable = code != SQLITE_READONLY && code != SQLITE_CANTOPEN && code != SQLITE_PERM;
        }
    }
    db.setBusyTimeout(busyTimeoutMs);
    return writable;
}

QStringList integrityProblems(SQLite::Database &db)
{
    return withStoreErrors(
        [&] {
            SQLite::Statement check(db, "PRAGMA integrity_check(10)");
            QStringList found;
            while (check.executeStep()) {
                // One result row may hold several findings, a line each.
                const QString row = QString::fromUtf8(check.getColumn(0).getText());
                for (const QString &line : row.split(u'\n', Qt::SkipEmptyParts)) {
                    if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database")))
                        found << line;
                }
            }
            return found;
        },
        {}, &db);
}

QList<MissingPart> missingParts(SQLite::Database &db)
{
    QList<MissingPart> missing;
    QList<const char *> missingTables;
    for (const DiaryFormat::NeededField &needed : DiaryFormat::NeededFields) {
        if (missingTables.contains(needed.table))
            continue;
        if (!DiaryFormat::hasTable(db, needed.table)) {
            missingTables << needed.table;
            missing.append(MissingPart{needed.table, nullptr});
        } else if (!DiaryFormat::hasField(db, needed.table, needed.field)) {
            missing.append(MissingPart{needed.table, needed.field});
        }
    }
    return missing;
}

namespace {

// How the first password row keeps the password; the windows read no other.
void inspectPassword(Diary &diary, Inspection &found)
{
    using Kind = Inspection::Password;
    const std::optional<DiaryFormat::PasswordRow> row = diary.passwordRow();
    if (!row) {
        found.password = Kind::Missing;
        return;
    }
    found.morePasswordRows = row->moreRows;
    const QVariant &stored = row->stored;
    if (!stored.isValid()) {
        found.password = Kind::Null;
    } else if (Password::isEnvelope(stored)) {
        try {
            found.envelope = KeyEnvelope::settingsOf(stored.toString());
            found.password = Kind::Envelope;
        } catch (const StoreError &error) {
            found.password = Kind::DamagedEnvelope;
            found.envelopeDamage = error.description();
        }
    } else if (Password::isHash(stored)) {
        found.password = Kind::Hash;
    } else {
        found.password = stored.toString().isEmpty() ? Kind::Empty : Kind::InTheClear;
    }
}

bool inTable(const QList<MissingPart> &missing, const char *table)
{
    return std::any_of(missing.cbegin(), missing.cend(),
                       [&](const MissingPart &part) { return qstrcmp(part.table, table) == 0; });
}

} // namespace

Inspection inspect(Diary &diary, const DataKey *key)
{
    Inspection found;
    found.leftovers = DiaryEncryption::leftovers(diary.path());
    try {
        found.integrity = integrityProblems(diary.connection());
    } catch (const StoreError &error) {
        found.unreadable = error.description();
        return found;
    }
    try {
        found.missing = missingParts(diary.connection());
        const bool entriesReadable = !inTable(found.missing, DiaryFormat::EntryTable);
        found.dateIndexMissing = entriesReadable && !DiaryFormat::hasDateIndex(diary.connection());
        if (!inTable(found.missing, DiaryFormat::PasswordTable))
            inspectPassword(diary, found);
        if (entriesReadable)
            found.census = DiaryEntries::census(diary, found.sealed(), key, &found.damagedDays);
    } catch (const StoreError &error) {
        found.readFailure = error.description();
    }
    return found;
}

} // namespace DiaryCheck
