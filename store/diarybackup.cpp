// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diarybackup.h"

#include "store/diary.h"
#include "store/diarycheck.h"
#include "store/diaryfile.h"
#include "store/diaryformat.h"
#include "store/diarylocation.h"
#include "store/ownerfile.h"
#include "store/sqliteerror.h"
#include "store/storeerror.h"
#include "store/storetext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

namespace DiaryBackup {

namespace {

// The stamp is UTC with a literal T and Z, the 8-digit date and 6-digit time that namePattern and
// partPattern expect.
const QString StampFormat = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
// Pages copied per step of the online backup: between steps a stop is seen.
constexpr int PagesPerStep = 256;
// A copy in progress older than this, whose process is gone, is left over.
constexpr qint64 LeftoverAgeSecs = 3600;

void throwIfStopped(std::stop_token stop)
{
    // Called before every step of the copy and when the check fails, so a stop shows as
    // BackupStopped rather than as an engine error.
    if (stop.stop_requested())
        throw StoreError(StoreError::BackupStopped, StoreText::tr("the backup was stopped; no backup was left"));
}

// The diary's identity as its backups spell it: 8 hex digits.
QString identityText(SQLite::Database &diary, const QString &diaryPath, bool give)
{
    // An identity of 0 is replaced by the first four bytes of the SHA-256 of the file's absolute
    // path, read big-endian, so such a diary still gets a name that holds as long as the file
    // stays where it is.
    quint32 id = give ? DiaryFormat::giveIdentity(diary) : DiaryFormat::identity(diary);
    if (id == 0) {
        const QByteArray where = QFile::encodeName(QFileInfo(diaryPath).absoluteFilePath());
        const QByteArray digest = QCryptographicHash::hash(where, QCryptographicHash::Sha256);
        id = quint32(quint8(digest[0])) << 24 | quint32(quint8(digest[1])) << 16 | quint32(quint8(digest[2])) << 8
            | quint32(quint8(digest[3]));
    }
    // Padded to eight hex digits with leading zeros, so 0x1a2b spells "00001a2b".
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
}

QString baseName(const QString &diaryPath)
{
    const QString base = QFileInfo(diaryPath).completeBaseName();
    // A name with nothing before its suffix, such as ".sql", falls back to "diary".
    return base.isEmpty() ? QStringLiteral("diary") : base;
}

// Any base name: a diary renamed keeps its backups.
QRegularExpression namePattern(const QString &id)
{
    // Group 1 is the stamp; group 2 the number that moveToFreeName adds when a name is already
    // taken.
    return QRegularExpression(QStringLiteral("^.+-%1-([0-9]{8}T[0-9]{6}Z)(?:-([0-9]+))?\\.sql$").arg(id));
}

QRegularExpression partPattern(const QString &id)
{
    // A copy in progress is hidden by its leading dot and ends in ".part-" and the id of the
    // process making it.
    return QRegularExpression(QStringLiteral("^\\..+-%1-[0-9]{8}T[0-9]{6}Z\\.part-([0-9]+)$").arg(id));
}

QList<Backup> backupsNamed(const QString &folder, const QString &id)
{
    const QRegularExpression pattern = namePattern(id);
    QList<Backup> found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QDateTime read = QDateTime::fromString(match.captured(1), StampFormat);
        // The pattern checks only that there are digits; fromString also rejects impossible values
        // such as a thirteenth month.
        if (!read.isValid())
            continue; // no time at all: not a name this rule made
        // A name without a number counts as number 1, the first backup made in that second.
        found.append({folder + u'/' + name, QDateTime(read.date(), read.time(), Qt::UTC),
                      match.capturedLength(2) > 0 ? match.captured(2).toInt() : 1});
    }
    std::sort(found.begin(), found.end(), [](const Backup &a, const Backup &b) {
        // Newest first; within one second the higher number first, as it was made later.
        return a.made != b.made ? a.made > b.made : a.number > b.number;
    });
    return found;
}

// Copies left by a process that died while making one (kill -9, power cut).
void removeLeftovers(const QString &folder, const QString &id)
{
    const QRegularExpression pattern = partPattern(id);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        // A part younger than an hour is left alone whatever its process, as it may belong to a
        // backup still running.
        if (!match.hasMatch() || file.lastModified().secsTo(now) < LeftoverAgeSecs)
            continue;
        const pid_t owner = pid_t(match.captured(1).toLongLong());
        // Signal 0 only probes: the file goes only when ESRCH says no such process exists, so a
        // live process that cannot be signalled keeps its copy, and so does this one.
        if (owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
            QFile::remove(file.absoluteFilePath());
    }
}

int stopWhenAsked(void *stop)
{
    // A non-zero return interrupts the running statement, which ends the integrity check once a
    // stop is asked for.
    return static_cast<const std::stop_token *>(stop)->stop_requested() ? 1 : 0;
}

void copyOnline(SQLite::Database &diary, const QString &target, std::stop_token stop)
{
    SQLite::Database copy(target.toStdString(), SQLite::OPEN_READWRITE);
    // The copy is thrown away whole when anything fails: no journal is needed.
    copy.exec("PRAGMA journal_mode = OFF");
    SQLite::Backup backup(copy, diary);
    // A writer that is committing holds the file for a moment; wait for it as
    // the windows would.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        throwIfStopped(stop);
        // Each step copies up to PagesPerStep pages, so a stop is seen between steps.
        const int step = backup.executeStep(PagesPerStep);
        if (step == SQLITE_DONE)
            break;
        if (step == SQLITE_OK) {
            // Any progress restarts the timer, so only a wait with no successful step counts
            // against the busy timeout.
            waited.restart();
            continue;
        }
        if (waited.elapsed() > DiaryFile::busyTimeoutMs())
            throw StoreError(StoreError::BackupFailed,
                             StoreText::tr("another program kept the diary file busy; no backup was made"),
                             EngineCode::sqlite(step));
        // Any result other than done or progress is waited on and retried until the busy timeout
        // runs out.
        QThread::msleep(50);
    }
}

void checkCopy(const QString &path, std::stop_token stop)
{
    SQLite::Database copy(path.toStdString(), SQLite::OPEN_READONLY);
    // The handler is set only when a stop can be asked for; it points at the local stop, which
    // lives as long as the copy's connection.
    if (stop.stop_possible())
        ::sqlite3_progress_handler(copy.getHandle(), 1000, stopWhenAsked, &stop);
    QStringList damage;
    try {
        damage = DiaryCheck::integrityProblems(copy);
    } catch (const StoreError &) {
        // A check broken off by the stop handler is reported as BackupStopped; any other failure
        // is thrown on as it was.
        throwIfStopped(stop);
        throw;
    }
    if (!damage.isEmpty())
        throw StoreError(StoreError::BackupDamaged,
                         StoreText::tr("the backup %1 failed SQLite's integrity check: %2")
                             .arg(path, damage.join(QStringLiteral("; "))));
}

} // namespace

QString defaultFolder(const QString &diaryPath)
{
    return QFileInfo(diaryPath).absolutePath() + QStringLiteral("/backups");
}

QList<Backup> backupsOf(Diary &diary, const QString &diaryPath, const QString &folder)
{
    return backupsNamed(folder, identityText(diary.connection(), diaryPath, false));
}

Made make(Diary &opened, const QString &diaryPath, const QString &folder, int keep, std::stop_token stop)
{
    SQLite::Database &diary = opened.connection();
    // An identity is given only when the diary can be written; a read-only one uses the one it has
    // or the hash of its path.
    const QString id = identityText(diary, diaryPath, !opened.isReadOnly());
    const QString stem = baseName(diaryPath) + u'-' + id + u'-' + QDateTime::currentDateTimeUtc().toString(StampFormat);
    DiaryLocation::makeOwnFolder(folder);
    removeLeftovers(folder, id);

    const QString part = folder + QStringLiteral("/.") + stem + QStringLiteral(".part-%1").arg(::getpid());
    // The part file is made first, and the guard removes it on any failure until it is dismissed
    // after the rename.
    OwnerFile::writeNew(part, {}, OwnerFile::Sync::Unsynced, StoreError::BackupFailed);
    auto removePart = qScopeGuard([&] { QFile::remove(part); });
    withStoreErrors([&] { copyOnline(diary, part, stop); }, StoreText::tr("cannot back up the diary"), &diary);
    withStoreErrors([&] { checkCopy(part, stop); }, StoreText::tr("cannot check the backup"));
    // The copy is synced before it is renamed, so a backup under its final name already has its
    // content on disk.
    OwnerFile::syncFile(part, StoreError::BackupFailed);
    Made made;
    // Never over a backup already there: a second one in the same second gets a number.
    made.path = OwnerFile::moveToFreeName(part, folder + u'/' + stem, QStringLiteral(".sql"), StoreError::BackupFailed);
    removePart.dismiss();
    // The folder is synced so that the rename itself lasts.
    OwnerFile::syncFolderOrFail(folder, StoreError::BackupFailed);

    // The new backup is kept whatever the times in older names say.
    int kept = 1;
    for (const Backup &backup : backupsNamed(folder, id)) {
        if (backup.path == made.path || kept++ < keep)
            continue;
        (QFile::remove(backup.path) ? made.removed : made.notRemoved) << backup.path;
    }
    return made;
}

QString setAside(const QString &file, const QString &folder)
{
    DiaryLocation::makeOwnFolder(folder);
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    // Without a suffix the whole file name is the base; otherwise the suffix is passed apart, so a
    // clash number goes before it.
    const QString base = folder + u'/' + (suffix.isEmpty() ? info.fileName() : info.completeBaseName());
    const QString moved
        = OwnerFile::moveToFreeName(file, base, suffix.isEmpty() ? QString() : u'.' + suffix, StoreError::BackupFailed);
    // Both the target folder and the one the file left are synced, so the move lasts in each.
    OwnerFile::syncFolder(folder);
    OwnerFile::syncFolder(info.absolutePath());
    return moved;
}

} // namespace DiaryBackup
