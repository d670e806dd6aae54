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

// The copy's key, when the diary's own opens its texts: the same envelope
// (a byte copy), or the diary's key opens its first sealed text. Nothing
// when its own password is needed; `clear` when it keeps its texts in the
// clear.
enum class CopyKey { Clear, Ours, ItsOwn };

CopyKey copyKeyOf(Diary &copy, Diary &ours, const DataKey *ourKey)
{
    const std::optional<QVariant> envelope = copy.keyEnvelope();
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
    std::optional<DataKey> theirKey;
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
            copyKey = copyKeyOf(theirs, ours, ourKey ? &*ourKey : nullptr);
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
    if (copyKey == CopyKey::Ours) {
        theirKey = ourKey->duplicate();
    } else if (copyKey == CopyKey::ItsOwn) {
        const SecretText typed(InputBox(CopyPasswordPrompt, true));
        if (typed.isEmpty())
            return;
        std::optional<QVariant> envelope;
        runHandler(Activity::Merging, [&] { envelope = Diary::inspect(copy.path).keyEnvelope(); });
        Password::Check check = envelope ? Password::check(*envelope, typed.text()) : Password::Check();
        if (!check.matched) {
            MsgBox(CopyWrongPasswordMessage);
            return;
        }
        theirKey = std::move(check.key);
    }

    DiaryMerge::Report report;
    const bool merged = runHandler(Activity::Merging, [&] {
        runWithProgress(MergeProgress, [&] {
            Diary ours = Diary::open(diaryPath);
            Diary theirs = Diary::inspect(copy.path);
            report
                = DiaryMerge::merge(ours, ourKey ? &*ourKey : nullptr, theirs, theirKey ? &*theirKey : nullptr, false);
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
