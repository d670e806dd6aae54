// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/restorecommand.h"

#include "store/changejournal.h"
#include "store/diary.h"
#include "store/diaryfile.h"
#include "store/diaryformat.h"
#include "store/diarylock.h"
#include "store/ownerfile.h"
#include "store/password.h"
#include "store/storeerror.h"
#include "tools/common/admincli.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/report/diaryreport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <chrono>

namespace {

// Long enough for the integrity check of a diary of many years.
constexpr std::chrono::minutes CheckLimit{5};

// Keeps the current diary under the first free name of `<current>.bak-<UTC
// time>[-n]`, never replacing one: every diary a restore replaced stays. A
// second name for the diary itself, or a copy of it where the file system
// has no hard links. Returns that name.
QString keepCurrent(const QString &current)
{
    const QString base = current + QStringLiteral(".bak-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss'Z'"));
    try {
        return OwnerFile::linkToFreeName(current, base, QString());
    } catch (const StoreError &) {
        // No hard links here: a copy takes the name instead.
    }
    const QString copy = OwnerFile::copyBeside(current, current, current + QStringLiteral(".bak-part-"));
    try {
        return OwnerFile::moveToFreeName(copy, base, QString());
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
}

// The current diary, held under an exclusive lock that is never committed.
struct HeldDiary
{
    explicit HeldDiary(Diary opened) : diary(std::move(opened)), lock(diary, Diary::Transaction::Kind::Exclusive) { }
    Diary diary;
    Diary::Transaction lock; // goes before the diary
};

// Holds the current diary's write lock while the files change names, so that
// no writer is half-way through a change. A damaged diary cannot be locked;
// that is usually why it is being restored, so it is not an error.
std::unique_ptr<HeldDiary> lockCurrent(const QString &path)
{
    try {
        return std::make_unique<HeldDiary>(Diary::open(path));
    } catch (const StoreError &error) {
        if (error.cause() == StoreError::Cause::Busy)
            throw StoreError(
                error.code(),
                AdminText::tr("the diary %1 is being written by another program; nothing was restored").arg(path),
                error.engine());
    }
    AdminIo::message(AdminText::tr("warning: %1 cannot be opened as a diary; it is kept as it is.").arg(path));
    return nullptr;
}

// The backup as `verify` sees it, within a time limit.
DiaryReport inspectBackup(const QString &path)
{
    Diary backup = Diary::inspect(path);
    Diary::WorkLimit limit(backup, CheckLimit);
    DiaryReport report = inspectDiary(backup);
    if (limit.passed())
        throw StoreError(StoreError::WorkLimitPassed,
                         AdminText::tr("the check of %1 ran past its time limit and was stopped: the file may be "
                                       "built to make a reader run for ever; nothing was restored")
                             .arg(path));
    return report;
}

// True when the diary at `path` keeps its texts sealed; false for a plain
// one and for a file that is no diary at all (nothing to lose there).
bool isSealed(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        Diary current = Diary::inspect(path);
        const std::optional<DiaryFormat::PasswordRow> row = current.passwordRow();
        return row && Password::isEnvelope(row->stored);
    } catch (const StoreError &) {
        return false;
    }
}

} // namespace

int runRestore(const RestoreOptions &options)
{
    const QString &target = options.database;
    // Held until the backup is in place: no diary window opens the file that
    // is about to go, and none has it open now.
    DiaryLock windowLock(target);
    if (AdminIo::takeWindowLock(windowLock) == DiaryLock::State::HeldElsewhere)
        return AdminIo::fail(AdminText::tr("%1 is open in the diary window; close the window first. "
                                           "Nothing was restored.")
                                 .arg(target));
    if (!QFileInfo(options.backup).isFile())
        return AdminIo::fail(AdminText::tr("%1 is no file; nothing was restored.").arg(options.backup));

    const DiaryReport report = inspectBackup(options.backup);
    for (const QString &warning : report.warnings)
        AdminIo::message(AdminText::tr("warning: ") + warning);
    if (!report.usable()) {
        for (const QString &problem : report.problems)
            AdminIo::message(AdminText::tr("problem: ") + problem);
        return AdminIo::fail(
            AdminText::tr("the backup %1 cannot be used as a diary; nothing was restored.").arg(options.backup));
    }

    // A plain backup over a sealed diary would undo its encryption.
    const bool decrypting = !report.sealed && isSealed(target);
    if (decrypting && !options.force)
        return AdminIo::fail(AdminText::tr("%1 is encrypted, but the backup %2 is not: after the restore the diary "
                                           "would no longer be encrypted and could be read without its password. "
                                           "Nothing was restored; restore an encrypted backup, or give --force to "
                                           "restore this one anyway.")
                                 .arg(target, options.backup));

    // The copy goes beside the diary, so that the last step is one rename
    // within one folder; it is streamed, never held in memory whole.
    const QString incoming = OwnerFile::copyBeside(options.backup, target, target + QStringLiteral(".restore-"));
    try {
        if (!Diary::inspect(incoming).integrityProblems().isEmpty())
            throw StoreError(StoreError::BackupDamaged,
                             AdminText::tr("the copy of the backup failed SQLite's integrity check"));
    } catch (...) {
        QFile::remove(incoming);
        throw;
    }

    QString kept;
    const bool replacing = QFileInfo::exists(target);
    try {
        const auto lock = replacing ? lockCurrent(target) : nullptr;
        if (replacing) {
            kept = keepCurrent(target);
            // A journal left by an interrupted change belongs to the old file,
            // never to the restored one: it goes with the file it belongs to.
            const QString journal = target + QStringLiteral("-journal");
            if (!lock && QFileInfo::exists(journal))
                OwnerFile::rename(journal, kept + QStringLiteral("-journal"), OwnerFile::Replace::Allowed);
        }
        AdminIo::movedAside(DiaryFile::moveAsideJournals(target));
        OwnerFile::renameIntoPlace(incoming, target, OwnerFile::Replace::Allowed);
        // The diary went back on purpose: this machine's later changes stay out.
        ChangeJournal::forget(target);
    } catch (...) {
        QFile::remove(incoming);
        throw;
    }

    AdminIo::message(AdminText::tr("Restored %1 from %2.").arg(target, options.backup));
    if (replacing)
        AdminIo::message(AdminText::tr("The diary as it was is kept as %1.").arg(kept));
    AdminIo::message(AdminText::tr("The restored diary opens with the password it had when the backup was made."));
    if (decrypting)
        AdminIo::message(AdminText::tr("warning: %1 is no longer encrypted: its texts can be read without a "
                                       "password. mossvale-admin encrypt (or the next right password in the "
                                       "diary window) encrypts it again.")
                             .arg(target));
    return AdminIo::Success;
}

void addRestoreCommand(AdminCli &cli)
{
    auto from = std::make_shared<std::string>();
    CLI::App *restore = cli.addCommand("restore",
                                       AdminText::tr("Check a backup, keep the current diary as data.sql.bak-<UTC "
                                                     "time> and put the backup in its place. Close the diary window "
                                                     "first.")
                                           .toStdString());
    auto force = std::make_shared<bool>(false);
    restore->add_option("BACKUP", *from, AdminText::tr("The backup file").toStdString())->required();
    restore->add_flag("--force", *force,
                      AdminText::tr("Restore a backup that is not encrypted over a diary that is").toStdString());
    restore->callback([&cli, from, force] {
        cli.run([&] { return runRestore({cli.database(), QString::fromStdString(*from), *force}); });
    });
}
