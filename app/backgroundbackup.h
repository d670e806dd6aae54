// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/backgroundtask.h"

#include <QString>

// The backup the program makes itself once the main window is up: when the
// diary's newest backup in the default folder (see DiaryBackup) is a day old
// or older, or there is none, a new one is made there as `mossvale-admin
// backup` makes it, keeping the newest 30. It runs on a thread of its own,
// so no window waits for it. A diary opened for reading only is left alone:
// the program writes nothing beside it. A failure never stops the diary: it
// goes to standard error.
class BackgroundBackup
{
public:
    // Due: when the newest backup is a day old, as above. Now: at once
    // whatever the newest is, after a password change, so that the newest
    // backup opens with the password of today.
    enum class When { Due, Now };
    explicit BackgroundBackup(const QString &diaryPath, When when = When::Due);
    // Asks a backup under way to stop and waits for it: it ends soon and
    // leaves no copy behind.
    ~BackgroundBackup();
    BackgroundBackup(const BackgroundBackup &) = delete;
    BackgroundBackup &operator=(const BackgroundBackup &) = delete;

    struct Outcome
    {
        QString made;    // the new backup, empty when none was due or it failed
        QString failure; // why none was made, empty when nothing failed
    };
    // Waits for the backup to end.
    const Outcome &wait();

private:
    void run(const QString &diaryPath, When when, std::stop_token stop);

    Outcome m_outcome; // written by the task, read once it has ended
    BackgroundTask m_task;
};
