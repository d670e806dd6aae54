#include "backupcommand.h"

#include "adminio.h"
#include "diaryreport.h"
#include "diaryfile.h"
#include "privatefile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// "data-2026-12-13-083000.sql", and "-2", "-3" ... for more in the same second.
QRegularExpression backupNamePattern(const QString &base)
{
    return QRegularExpression(QStringLiteral("^%1-([0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6})(?:-([0-9]+))?\\.sql$")
                                  .arg(QRegularExpression::escape(base)));
}

void copyOnline(SQLite::Database &source, const QString &target)
{
    // An empty file is an empty database; making it first gives it mode 0600.
    PrivateFile::writeNew(target, {}, PrivateFile::Sync::Unsynced);
    SQLite::Database copy(target.toStdString(), SQLite::OPEN_READWRITE);
    copy.exec("PRAGMA synchronous = FULL");
    SQLite::Backup backup(copy, source);
    // A writer that is committing holds the file for a moment; wait for it as
    // the windows would.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int step = backup.executeStep(-1);
        if (step == SQLITE_DONE)
            break;
        if ((step != SQLITE_BUSY && step != SQLITE_LOCKED) || waited.elapsed() > DiaryFile::BusyTimeoutMs)
            throw SQLite::Exception("the diary stayed busy; no backup was made", step);
        QThread::msleep(50);
    }
}

// Moves the finished copy to its name without ever replacing a file.
QString putInPlace(const QString &part, const QString &folder, const QString &stem)
{
    for (int number = 1;; ++number) {
        const QString name = folder + u'/' + stem
                             + (number > 1 ? QStringLiteral("-%1").arg(number) : QString())
                             + QStringLiteral(".sql");
        if (::link(QFile::encodeName(part).constData(), QFile::encodeName(name).constData()) == 0) {
            ::unlink(QFile::encodeName(part).constData());
            PrivateFile::syncFolder(folder);
            return name;
        }
        if (errno != EEXIST)
            throw std::runtime_error(QStringLiteral("cannot name the backup %1: %2")
                                         .arg(name, QString::fromLocal8Bit(std::strerror(errno)))
                                         .toStdString());
    }
}

void removeOldBackups(const QString &folder, const QString &base, int keep)
{
    struct Found
    {
        QString name;
        QString stamp;
        int number;
    };
    const QRegularExpression pattern = backupNamePattern(base);
    QList<Found> backups;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            backups.append({name, match.captured(1),
                            match.capturedLength(2) > 0 ? match.captured(2).toInt() : 1});
    }
    std::sort(backups.begin(), backups.end(), [](const Found &a, const Found &b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
    });
    for (qsizetype i = keep; i < backups.size(); ++i) {
        if (QFile::remove(folder + u'/' + backups[i].name))
            AdminIo::message(QStringLiteral("Removed the old backup %1.").arg(backups[i].name));
        else
            AdminIo::message(QStringLiteral("warning: could not remove the old backup %1.").arg(backups[i].name));
    }
}

} // namespace

int runBackup(const BackupOptions &options)
{
    const QFileInfo diary(options.database);
    const QString folder = options.folder.isEmpty() ? diary.absolutePath() + QStringLiteral("/backups")
                                                    : options.folder;
    const QString base = diary.completeBaseName().isEmpty() ? QStringLiteral("diary") : diary.completeBaseName();
    const QString stem = base + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));

    const auto source = DiaryFile::open(options.database);
    PrivateFile::makeFolder(folder);
    const QString part = folder + u'/' + stem + QStringLiteral(".part-%1").arg(::getpid());
    try {
        copyOnline(*source, part);
        SQLite::Database copy(part.toStdString(), SQLite::OPEN_READONLY);
        const QStringList damage = integrityProblems(copy);
        if (!damage.isEmpty())
            throw std::runtime_error(("the copy failed SQLite's integrity check: "
                                      + damage.join(QStringLiteral("; ")))
                                         .toStdString());
    } catch (...) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        throw;
    }
    const QString name = putInPlace(part, folder, stem);
    AdminIo::resultLine(name);
    AdminIo::message(QStringLiteral("Backed up %1 to %2; SQLite's integrity check found it sound.")
                         .arg(options.database, name));
    removeOldBackups(folder, base, options.keep);
    return AdminIo::Success;
}
