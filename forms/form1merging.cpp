// SPDX-License-Identifier: GPL-3.0-or-later
// A sync service's conflict copy merged into the diary from the main window:
// offered with how many days differ, merged day by day on a thread of its own
// behind the progress window, then moved into the backups.
#include "forms/form1.h"
#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "shell/progresswait.h"
#include "shell/storemessages.h"
#include "store/diary.h"
#include "store/diarybackup.h"
#include "store/diaryentries.h"
#include "store/diarymerge.h"
#include "store/password.h"
#include "store/secrettext.h"

namespace {

// Which key opens the copy's texts: none (kept in the clear), the diary's
// own (the same envelope, a byte copy, or it opens the first sealed text),
// or the one its own password opens, asked for when it is merged.
enum class CopyKey { Clear, Ours, ItsOwn };

CopyKey copyKeyOf(const std::optional<QVariant> &envelope, Diary &copy, Diary &ours, const DataKey *ourKey)
{
    if (!envelope)
        return CopyKey::Clear;
    if (ourKey && (envelope == ours.keyEnvelope() || DiaryEntries::keyOpens(copy, *ourKey)))
        return CopyKey::Ours;
    return CopyKey::ItsOwn;
}

std::optional<DataKey> duplicateOf(const DataKey *key)
{
    return key ? std::optional<DataKey>(key->duplicate()) : std::nullopt;
}

} // namespace

void Form1::offerMerge(const ConflictCopies::Copy &copy)
{
    if (!m_follower.followOrTell(Activity::Merging))
        return;
    const QString diaryPath = Data1.DatabaseName();
    // The thread works with duplicates of the keys and connections of its own.
    const std::optional<DataKey> ourKey = duplicateOf(key());
    std::optional<QVariant> theirEnvelope;
    CopyKey copyKey = CopyKey::Clear;
    std::optional<qsizetype> differing;
    bool isDiary = false;
    const bool compared = runHandler(Activity::Merging, [&] {
        runWithProgress(MergeComparing, [&] {
            Diary theirs = Diary::inspect(copy.path);
            isDiary = theirs.holdsDiaryTables();
            if (!isDiary)
                return;
            Diary ours = Diary::open(diaryPath);
            theirEnvelope = theirs.keyEnvelope();
            copyKey = copyKeyOf(theirEnvelope, theirs, ours, ourKey ? &*ourKey : nullptr);
            if (copyKey == CopyKey::ItsOwn)
                return;
            const DataKey *their = copyKey == CopyKey::Ours ? &*ourKey : nullptr;
            const DiaryMerge::Report preview
                = DiaryMerge::merge(ours, ourKey ? &*ourKey : nullptr, theirs, their, /*dryRun=*/true);
            differing = preview.added.size() + preview.updated.size() + preview.deleted.size() + preview.keptBoth.size()
                + preview.keptOverDeletion.size();
        });
    });
    if (!compared || !isDiary)
        return;
    if (!boxes().questionBox(mergeOfferMessage(copy, differing), MergeButton, MergeLaterButton))
        return;
    std::optional<DataKey> ownKeyOfCopy;
    if (copyKey == CopyKey::ItsOwn) {
        const SecretText typed(InputBox(CopyPasswordPrompt, true));
        if (typed.isEmpty())
            return;
        Password::Check check;
        if (!runHandler(Activity::Merging, [&] {
                runWithProgress(passwordCheckProgressText(),
                                [&] { check = Password::check(*theirEnvelope, typed.text()); });
            }))
            return;
        if (!check.matched) {
            MsgBox(CopyWrongPasswordMessage);
            return;
        }
        ownKeyOfCopy = std::move(check.key);
    }
    const DataKey *theirKey = copyKey == CopyKey::Ours ? &*ourKey : ownKeyOfCopy ? &*ownKeyOfCopy : nullptr;

    DiaryMerge::Report report;
    const bool merged = runHandler(Activity::Merging, [&] {
        runWithProgress(MergeProgress, [&] {
            Diary ours = Diary::open(diaryPath);
            Diary theirs = Diary::inspect(copy.path);
            report = DiaryMerge::merge(ours, ourKey ? &*ourKey : nullptr, theirs, theirKey, false);
        });
    });
    if (!merged)
        return;
    // Merged, the copy is only kept, not deleted: in the backups, where no
    // window offers it again.
    std::optional<QString> keptAs;
    try {
        keptAs = DiaryBackup::setAside(copy.path, DiaryBackup::defaultFolder(diaryPath));
    } catch (const StoreError &) {
        // Said in the message: the copy stays where it was.
    }
    diaryFollowed(); // the calendar's marks, the search and an untouched loaded day read the diary again
    MsgBox(mergedMessage(report, copy.path, keptAs));
}
