// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/diaryfollower.h"

#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "shell/progresswait.h"
#include "shell/storemessages.h"
#include "store/datacontrol.h"
#include "store/diaryformat.h"
#include "store/secrettext.h"

#include <algorithm>

DiaryFollower::DiaryFollower(DataControl &main, QObject *parent) : QObject(parent), m_main(main)
{
    m_sources.append(&main);
}

void DiaryFollower::track(DataControl &source)
{
    if (!m_sources.contains(&source))
        m_sources.append(&source);
}

void DiaryFollower::untrack(DataControl &source)
{
    if (&source != &m_main)
        m_sources.removeAll(&source);
}

bool DiaryFollower::follow()
{
    if (std::none_of(m_sources.cbegin(), m_sources.cend(),
                     [](const DataControl *source) { return source->fileReplaced(); }))
        return true;

    // The new file is looked at on a connection of its own first: the
    // windows move over only once it opens as a diary, with a key.
    DataControl arrived;
    arrived.setDatabaseName(m_main.DatabaseName());
    arrived.setRecordSource(DiaryFormat::passwordQuery());
    arrived.useKey(m_main.borrowedKey());
    try {
        // The first opening of a file checks it whole: at 100,000 days long
        // enough to be done off the window's thread.
        runWithProgress(replacedFileProgressText(), [&arrived] { arrived.Refresh(); });
    } catch (const StoreError &error) {
        MsgBox(replacedByNoDiaryMessage(m_main.DatabaseName(), error));
        return false;
    }
    if (!arrived.sameKeyAs(m_main)) {
        // The password was changed where the new file comes from.
        const SecretText typed(InputBox(ReplacedPasswordPrompt, true));
        if (typed.isEmpty())
            return false;
        Password::Check check;
        runWithProgress(passwordCheckProgressText(), [&] { check = arrived.Recordset().checkPassword(typed.text()); });
        if (!check.matched) {
            MsgBox(ReplacedWrongPasswordMessage);
            return false;
        }
        emit keyOpened(check.key ? &*check.key : nullptr);
        // Each record source borrows the key the window keeps now.
        for (DataControl *source : std::as_const(m_sources))
            source->useKey(m_main.borrowedKey());
    }
    for (DataControl *source : std::as_const(m_sources))
        source->reopen();
    bringBackOwnChanges();
    emit followed();
    return true;
}

void DiaryFollower::bringBackOwnChanges()
{
    try {
        DiaryMerge::Report report;
        runWithProgress(ownChangesProgressText(), [&] { report = m_main.bringBackOwnChanges(); });
        if (report.changesAnything())
            MsgBox(ownChangesBackMessage(report));
    } catch (const StoreError &error) {
        // Kept on this machine all the same; said once, not at every action.
        if (!m_toldJournalFailure)
            MsgBox(ownChangesNotBackMessage(error));
        m_toldJournalFailure = true;
    }
}

bool DiaryFollower::followOrTell(Activity activity)
{
    bool onDiaryFile = false;
    return runHandler(activity, [&] { onDiaryFile = follow(); }) && onDiaryFile;
}
