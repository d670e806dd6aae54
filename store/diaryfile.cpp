// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diaryfile.h"

#include "store/diary.h"
#include "store/diarycheck.h"
#include "store/diaryformat.h"
#include "store/keyenvelope.h"
#include "store/ownerfile.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <atomic>
#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace DiaryFile {

static void applyConnectionSettings(SQLite::Database &db)
{
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA secure_delete = ON");
}

static std::unique_ptr<SQLite::Database> connect(const QString &path, int flags)
{
    try {
        auto db = std::make_unique<SQLite::Database>(path.toStdString(), flags, busyTimeoutMs());
        applyConnectionSettings(*db);
        return db;
    } catch (const SQLite::Exception &e) {
        if (engineCode(e).code == SQLITE_CANTOPEN && !QFileInfo(path).isReadable())
            throw StoreError(engineCode(e), StoreText::tr("no permission to read the diary file %1").arg(path));
        throw storeErrorFrom(e, StoreText::tr("cannot open the diary file %1").arg(path));
    }
}

namespace {

// The full paths kept read-only in this process.
QMutex readOnlyGuard;
QSet<QString> readOnlyPaths;

bool keptReadOnly(const QString &path)
{
    const QMutexLocker locked(&readOnlyGuard);
    return !readOnlyPaths.isEmpty() && readOnlyPaths.contains(fullPath(path));
}

} // namespace

QString fullPath(const QString &path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

void keepReadOnly(const QString &path)
{
    const QMutexLocker locked(&readOnlyGuard);
    readOnlyPaths.insert(fullPath(path));
}

std::unique_ptr<SQLite::Database> open(const QString &path)
{
    DiaryCheck::beforeOpening(path);
    if (keptReadOnly(path)) {
        auto db = connect(path, SQLite::OPEN_READONLY);
        DiaryCheck::afterOpening(*db, path);
        return db;
    }
    auto db = connect(path, SQLite::OPEN_READWRITE);
    DiaryCheck::afterOpening(*db, path);
    // A folder that cannot be written leaves the file itself writable, but
    // no change could make its journal: such a diary is opened for reading.
    if (!DiaryCheck::canWrite(*db, busyTimeoutMs()))
        db = connect(path, SQLite::OPEN_READONLY);
    return db;
}

bool isReadOnly(SQLite::Database &db)
{
    return sqlite3_db_readonly(db.getHandle(), "main") == 1;
}

QList<MovedAside> moveAsideJournals(const QString &path)
{
    QList<MovedAside> moved;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss'Z'"));
    for (const char *suffix : {"-journal", "-wal"}) {
        const QString from = path + QLatin1String(suffix);
        const QByteArray source = QFile::encodeName(from);
        struct stat info
        { };
        if (::lstat(source.constData(), &info) != 0)
            continue;
        // Never over an earlier stale journal: each one is kept.
        const QString to = OwnerFile::moveToFreeName(from, from + QStringLiteral(".stale-") + stamp, QString(),
                                                     StoreError::CannotCreate);
        moved.append({from, to});
    }
    return moved;
}

QList<MovedAside> createPlain(const QString &path, const QString &storedPassword)
{
    const QByteArray target = QFile::encodeName(path);
    if (QFileInfo::exists(path))
        throw StoreError(StoreError::AlreadyExists,
                         StoreText::tr("%1 exists already and is never overwritten").arg(path));

    // Build the diary beside the target, then link it into place: link() never
    // replaces an existing file, so a file that appeared meanwhile is kept.
    const QString temporary = path + QStringLiteral(".new-%1").arg(::getpid());
    QFile::remove(temporary);
    // A diary is its owner's alone from its first byte: the engine takes the
    // empty file as a new database, and gives its journal the same mode.
    const int made = OwnerFile::createNew(temporary);
    if (made < 0) {
        const int error = errno;
        OwnerFile::fail(StoreText::tr("cannot create %1").arg(path), error, StoreError::CannotCreate);
    }
    ::close(made);
    // A diary that could not be finished leaves nothing behind.
    const auto removeTemporary = qScopeGuard([&] { QFile::remove(temporary); });
    withStoreErrors(
        [&] {
            SQLite::Database db(temporary.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            applyConnectionSettings(db);
            Diary::Transaction transaction(db);
            DiaryFormat::createTables(db, storedPassword);
            transaction.commit();
        },
        StoreText::tr("cannot create %1").arg(path));

    const QList<MovedAside> moved = moveAsideJournals(path);
    const QByteArray source = QFile::encodeName(temporary);
    const int linked = ::link(source.constData(), target.constData());
    const int linkErrno = errno;
    ::unlink(source.constData());
    if (linked != 0)
        OwnerFile::fail(StoreText::tr("cannot create %1").arg(path), linkErrno,
                        linkErrno == EEXIST ? StoreError::AlreadyExists : StoreError::CannotCreate);
    // The new name must survive a power cut as well as the file's contents.
    OwnerFile::syncFolder(QFileInfo(path).absolutePath());
    return moved;
}

namespace {
std::atomic<int> busyTimeout{BusyTimeoutMs};
}

int busyTimeoutMs()
{
    return busyTimeout.load();
}

void setBusyTimeoutForTesting(int milliseconds)
{
    busyTimeout.store(milliseconds);
}

QList<MovedAside> createSealed(const QString &path, const QString &password, const KeyEnvelope::Settings &settings)
{
    const DataKey key = DataKey::random();
    return createPlain(path, KeyEnvelope::make(password, key, settings));
}

} // namespace DiaryFile
