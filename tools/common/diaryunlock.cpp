// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/diaryunlock.h"

#include "store/diarylock.h"
#include "store/journalreplay.h"
#include "store/password.h"
#include "store/storeerror.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/passwordprompt.h"

// A diary whose texts are in the clear gives no key and no prompt. Both an empty input and a wrong
// password throw WrongPassword, so callers see one error kind before anything is read.
std::optional<DataKey> unlockTexts(const QVariant &stored)
{
    if (!Password::isEnvelope(stored))
        return std::nullopt;
    std::optional<std::string> typed = readPassword(AdminText::tr("Diary password: ").toStdString());
    if (!typed)
        throw StoreError(StoreError::WrongPassword,
                         AdminText::tr("the diary is encrypted and no password was given; nothing was read or "
                                       "changed"));
    // typedPassword wipes the typed std::string at once, so from here on only the SecretText holds
    // the password.
    const SecretText password = typedPassword(std::move(*typed));
    Password::Check check = Password::check(stored, password.text());
    if (!check.matched)
        throw StoreError(StoreError::WrongPassword, AdminText::tr("wrong password; nothing was read or changed"));
    return std::move(check.key);
}

UnlockedDiary openForTexts(const QString &path)
{
    // The key starts empty and is filled only when the diary has a password row, so a wrong
    // password throws here, before the lock or the replay touch anything.
    UnlockedDiary unlocked{Diary::open(path), std::nullopt};
    if (const std::optional<DiaryFormat::PasswordRow> row = unlocked.diary.passwordRow())
        unlocked.key = unlockTexts(row->stored);
    // A diary window puts them back itself, and keeps its texts in memory as
    // it does: while one holds the diary, they are left to it.
    DiaryLock windowLock(path);
    // The replay is skipped only when a window holds the diary; every other state, a lock taken
    // over from another computer included, puts the changes back here.
    if (AdminIo::takeWindowLock(windowLock) != DiaryLock::State::HeldElsewhere)
        bringBackOwnChanges(unlocked.diary, unlocked.keyOrNull());
    return unlocked;
}

void bringBackOwnChanges(Diary &diary, const DataKey *key)
{
    try {
        const DiaryMerge::Report report = JournalReplay::bringBack(diary, key);
        if (!report.changesAnything())
            return;
        // keptBoth is listed in the first message with the other days and named again in its own
        // message, which is written only when both machines changed the same days.
        const QStringList back = report.added + report.updated + report.deleted + report.keptOverDeletion;
        AdminIo::message(AdminText::tr("%1 had been replaced by a copy that lacked changes made on this machine; "
                                       "they are back in it: %2")
                             .arg(diary.path(), (back + report.keptBoth).join(QStringLiteral(", "))));
        if (!report.keptBoth.isEmpty())
            AdminIo::message(AdminText::tr("Both machines had changed these days; both texts are kept: %1")
                                 .arg(report.keptBoth.join(QStringLiteral(", "))));
    } catch (const StoreError &error) {
        AdminIo::message(AdminText::tr("Changes made on this machine could not be put back into %1 (%2); they "
                                       "stay kept on this machine.")
                             .arg(diary.path(), AdminIo::describe(error)));
    }
}
