// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/mergecommand.h"

#include "store/diary.h"
#include "store/diarybackup.h"
#include "store/diaryformat.h"
#include "store/diarylock.h"
#include "store/diarymerge.h"
#include "store/password.h"
#include "store/samefile.h"
#include "store/storeerror.h"
#include "tools/common/admincli.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/diaryunlock.h"
#include "tools/common/passwordprompt.h"

#include <QFileInfo>

namespace {

// Asks for a password once; nothing at the end of input.
std::optional<SecretText> askPassword(const QString &prompt)
{
    // Returns nothing only when input ends without a line; an empty line still yields a password.
    std::optional<std::string> typed = readPassword(prompt.toStdString());
    if (!typed)
        return std::nullopt;
    return typedPassword(std::move(*typed));
}

// The data keys of both copies: our password first, and the other copy's
// only when ours does not open it.
struct Keys
{
    std::optional<DataKey> ours;
    std::optional<DataKey> theirs;
};

// Our password is asked for only when our copy is encrypted, and it must open our envelope; it is
// then tried on the other copy, and a second prompt comes only when the other copy has an envelope
// and still no key. Two unencrypted copies need no password and give two empty keys.
Keys unlock(const std::optional<QVariant> &ourEnvelope, const std::optional<QVariant> &theirEnvelope,
            const QString &other)
{
    Keys keys;
    if (ourEnvelope) {
        const std::optional<SecretText> password = askPassword(AdminText::tr("Diary password: "));
        if (!password)
            throw StoreError(StoreError::WrongPassword,
                             AdminText::tr("the diary is encrypted and no password was given; nothing was merged"));
        Password::Check check = Password::check(*ourEnvelope, password->text());
        if (!check.matched)
            throw StoreError(StoreError::WrongPassword, AdminText::tr("wrong password; nothing was merged"));
        keys.ours = std::move(check.key);
        if (theirEnvelope) {
            // A byte copy holds the same envelope: the same key, without a second derivation.
            if (*theirEnvelope == *ourEnvelope)
                keys.theirs = keys.ours->duplicate();
            else if (Password::Check theirs = Password::check(*theirEnvelope, password->text()); theirs.matched)
                keys.theirs = std::move(theirs.key);
        }
    }
    if (theirEnvelope && !keys.theirs) {
        const std::optional<SecretText> password = askPassword(AdminText::tr("Password of %1: ").arg(other));
        // No input gives a default Check, which does not match and so ends in the same error as a
        // wrong password.
        Password::Check check = password ? Password::check(*theirEnvelope, password->text()) : Password::Check();
        if (!check.matched)
            throw StoreError(StoreError::WrongPassword,
                             AdminText::tr("wrong password for %1; nothing was merged").arg(other));
        keys.theirs = std::move(check.key);
    }
    return keys;
}

// One line per day, the verb first, appended to out.
void listDays(QByteArray &out, const QString &what, const QStringList &days)
{
    for (const QString &day : days)
        out += (what + u' ' + day + u'\n').toUtf8();
}

} // namespace

// Order: the window lock, the checks on the other path, opening both copies, unlocking, merging,
// then setting the other copy aside; each refusal returns before anything is written.
int runMerge(const MergeOptions &options)
{
    const QString &target = options.database;
    const QString &other = options.other;
    // Held until the other copy is set aside: no diary window writes meanwhile.
    DiaryLock windowLock(target);
    if (AdminIo::takeWindowLock(windowLock) == DiaryLock::State::HeldElsewhere)
        return AdminIo::fail(
            AdminText::tr("%1 is open in the diary window; close the window first. Nothing was merged.").arg(target));
    if (!QFileInfo(other).isFile())
        return AdminIo::fail(AdminText::tr("%1 is no file; nothing was merged.").arg(other));
    // Compares the files, not the path texts, so another name for the diary is refused as well.
    if (isSameFile(target, other))
        return AdminIo::fail(AdminText::tr("%1 is the diary itself; nothing was merged.").arg(other));

    DiaryMerge::Report report;
    {
        Diary ours = Diary::open(target);
        Diary theirs = Diary::inspect(other);
        if (!theirs.holdsDiaryTables())
            return AdminIo::fail(AdminText::tr("%1 is no Mossvale diary; nothing was merged.").arg(other));
        const std::optional<QVariant> ourEnvelope = ours.keyEnvelope();
        const std::optional<QVariant> theirEnvelope = theirs.keyEnvelope();
        // An encrypted copy cannot go into a clear diary; a clear copy into an encrypted diary
        // goes on, with no key for the other side.
        if (theirEnvelope && !ourEnvelope)
            return AdminIo::fail(AdminText::tr("%1 is encrypted and the diary is not; encrypt the diary first "
                                               "(mossvale-admin encrypt). Nothing was merged.")
                                     .arg(other));
        const Keys keys = unlock(ourEnvelope, theirEnvelope, other);
        // Runs only in a real merge, before DiaryMerge::merge, with our key or null.
        if (!options.dryRun)
            bringBackOwnChanges(ours, keys.ours ? &*keys.ours : nullptr);
        // A null key pointer stands for a copy without encryption.
        report = DiaryMerge::merge(ours, keys.ours ? &*keys.ours : nullptr, theirs,
                                   keys.theirs ? &*keys.theirs : nullptr, options.dryRun);
    }

    QByteArray days;
    listDays(days, options.dryRun ? AdminText::tr("would add") : AdminText::tr("added"), report.added);
    listDays(days, options.dryRun ? AdminText::tr("would update") : AdminText::tr("updated"), report.updated);
    listDays(days, options.dryRun ? AdminText::tr("would delete") : AdminText::tr("deleted"), report.deleted);
    listDays(days, options.dryRun ? AdminText::tr("would keep both texts of") : AdminText::tr("kept both texts of"),
             report.keptBoth);
    listDays(days,
             options.dryRun ? AdminText::tr("would keep the changed text, deleted in one copy, of")
                            : AdminText::tr("kept the changed text, deleted in one copy, of"),
             report.keptOverDeletion);
    AdminIo::result(days);
    AdminIo::resultLine(AdminText::tr("%1added %2, updated %3, deleted %4, kept both %5, kept over a deletion %6")
                            .arg(options.dryRun ? AdminText::tr("dry run: ") : QString())
                            .arg(report.added.size())
                            .arg(report.updated.size())
                            .arg(report.deleted.size())
                            .arg(report.keptBoth.size())
                            .arg(report.keptOverDeletion.size()));
    // Shown only when at least one day now holds both texts.
    if (!report.keptBoth.isEmpty())
        AdminIo::message(AdminText::tr("Days both copies changed hold both texts, the other one below a marked line: "
                                       "look them over in the diary window."));
    if (options.dryRun) {
        AdminIo::message(AdminText::tr("Dry run: the diary was not changed, and %1 stays where it is.").arg(other));
        return AdminIo::Success;
    }
    // The other copy goes into the backups folder beside the diary, and the name it ends under is
    // reported.
    const QString kept = DiaryBackup::setAside(other, DiaryBackup::defaultFolder(target));
    AdminIo::message(AdminText::tr("The other copy is kept as %1.").arg(kept));
    return AdminIo::Success;
}

void addMergeCommand(AdminCli &cli)
{
    // Shared pointers keep the parsed values alive for the callback, which runs after this
    // function has returned.
    auto other = std::make_shared<std::string>();
    auto dryRun = std::make_shared<bool>(false);
    CLI::App *merge = cli.addCommand(
        "merge",
        AdminText::tr("Merge another copy of the diary (a sync service's conflict copy) into it, day by day, "
                      "in one transaction; the other copy then goes into the backups folder. Close the "
                      "diary window first.")
            .toStdString());
    merge->add_option("OTHER", *other, AdminText::tr("The other copy of the diary").toStdString())->required();
    merge->add_flag("--dry-run", *dryRun, AdminText::tr("Change nothing; print what would happen").toStdString());
    merge->callback([&cli, other, dryRun] {
        cli.run([&] { return runMerge({cli.database(), QString::fromStdString(*other), *dryRun}); });
    });
}
