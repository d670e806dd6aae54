#include "restorecommand.h"

#include "admincli.h"
#include "adminio.h"
#include "admintext.h"
#include "diaryreport.h"
#include "diaryfile.h"
#include "privatefile.h"
#include "sqliteerror.h"
#include "storeerror.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

[[noreturn]] void failWith(const QString &what, const QString &path, int error)
{
    throw std::runtime_error(AdminText::tr("cannot %1 %2: %3")
                                 .arg(what, path, QString::fromLocal8Bit(std::strerror(error)))
                                 .toStdString());
}

void renameFile(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        failWith(AdminText::tr("rename %1 to").arg(from), to, errno);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(AdminText::tr("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

// Keeps the current diary as `kept`: a second name for the same file, or a
// copy where the file system has no hard links. An older `kept` is replaced.
void keepCurrent(const QString &current, const QString &kept)
{
    const QString temporary = kept + QStringLiteral(".new-%1").arg(::getpid());
    QFile::remove(temporary);
    if (::link(QFile::encodeName(current).constData(), QFile::encodeName(temporary).constData()) != 0)
        PrivateFile::writeNew(temporary, readAll(current), PrivateFile::Sync::Synced);
    renameFile(temporary, kept);
}

// Holds the current diary's write lock while the files change names, so that
// no writer is half-way through a change. A damaged diary cannot be locked;
// that is usually why it is being restored, so it is not an error.
std::unique_ptr<SQLite::Database> lockCurrent(const QString &path)
{
    try {
        auto db = DiaryFile::open(path);
        db->exec("BEGIN EXCLUSIVE");
        return db;
    } catch (const StoreError &error) {
        if (error.cause() == StoreError::Cause::Busy)
            throw;
    } catch (const SQLite::Exception &error) {
        const StoreError failure = storeErrorFrom(error);
        if (failure.cause() == StoreError::Cause::Busy)
            throw StoreError(failure.number(), AdminText::tr("the diary %1 is being written by another program; "
                                                              "nothing was restored").arg(path));
    }
    AdminIo::message(AdminText::tr("warning: %1 cannot be opened as a diary; it is kept as it is.").arg(path));
    return nullptr;
}

} // namespace

int runRestore(const RestoreOptions &options)
{
    const QString &target = options.database;
    if (!QFileInfo(options.backup).isFile())
        return AdminIo::fail(AdminText::tr("%1 is no file; nothing was restored.").arg(options.backup));

    {
        SQLite::Database backup(options.backup.toStdString(), SQLite::OPEN_READONLY);
        const DiaryReport report = inspectDiary(backup);
        for (const QString &warning : report.warnings)
            AdminIo::message(AdminText::tr("warning: ") + warning);
        if (!report.usable()) {
            for (const QString &problem : report.problems)
                AdminIo::message(AdminText::tr("problem: ") + problem);
            return AdminIo::fail(AdminText::tr("the backup %1 cannot be used as a diary; nothing was restored.")
                                     .arg(options.backup));
        }
    }

    // The copy goes beside the diary, so that the last step is one rename
    // within one folder.
    const QString incoming = target + QStringLiteral(".restore-%1").arg(::getpid());
    QFile::remove(incoming);
    PrivateFile::writeNew(incoming, readAll(options.backup), PrivateFile::Sync::Synced);
    try {
        SQLite::Database copy(incoming.toStdString(), SQLite::OPEN_READONLY);
        const QStringList damage = integrityProblems(copy);
        if (!damage.isEmpty())
            throw std::runtime_error(AdminText::tr("the copy of the backup failed SQLite's integrity check").toStdString());
    } catch (...) {
        QFile::remove(incoming);
        throw;
    }

    const QString kept = target + QStringLiteral(".bak");
    const bool replacing = QFileInfo::exists(target);
    try {
        if (replacing) {
            const auto lock = lockCurrent(target);
            keepCurrent(target, kept);
            // A journal left by an interrupted change belongs to the old file,
            // never to the restored one.
            const QString journal = target + QStringLiteral("-journal");
            if (!lock && QFileInfo::exists(journal))
                renameFile(journal, kept + QStringLiteral("-journal"));
            renameFile(incoming, target);
        } else {
            renameFile(incoming, target);
        }
    } catch (...) {
        QFile::remove(incoming);
        throw;
    }
    PrivateFile::syncFolder(QFileInfo(target).absolutePath());

    AdminIo::message(AdminText::tr("Restored %1 from %2.").arg(target, options.backup));
    if (replacing)
        AdminIo::message(AdminText::tr("The diary as it was is kept as %1.").arg(kept));
    return AdminIo::Success;
}

void addRestoreCommand(AdminCli &cli)
{
    auto from = std::make_shared<std::string>();
    CLI::App *restore = cli.addCommand("restore",
                                       AdminText::tr("Check a backup, keep the current diary as data.sql.bak and put the "
                                       "backup in its place. Close the diary window first.").toStdString());
    restore->add_option("BACKUP", *from, AdminText::tr("The backup file").toStdString())->required();
    restore->callback([&cli, from] {
        cli.run([&] { return runRestore({cli.database(), QString::fromStdString(*from)}); });
    });
}
