// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <optional>

// One diary window per diary: a lock file in this machine's state folder
// (MachineState: data.sql-<digest>.lock), held while the windows have the
// diary open. mossvale-admin takes the same lock before it puts a new file in
// the diary's place, so that it never pulls the file from under an open
// window. A lock left behind by a program that was killed is taken over: its
// process is gone. The lock is never beside the diary, where a sync service
// would carry it to another machine.
class DiaryLock
{
public:
    enum class State {
        Held,          // this program holds it now
        HeldElsewhere, // a running program holds it
        Unavailable,   // no lock file can be made: the state folder cannot be made or written
    };

    explicit DiaryLock(const QString &diaryPath);
    DiaryLock(const DiaryLock &) = delete;
    DiaryLock &operator=(const DiaryLock &) = delete;

    // The lock file of the diary at `diaryPath`, keyed by its full path (the
    // file itself, where the path is a link to it).
    static QString pathFor(const QString &diaryPath);

    // Tries once, without waiting. The lock goes with this object.
    State take();

    // What the lock file held elsewhere says of its holder, when it cannot
    // be checked from here: a lock that is empty or cannot be read, or one
    // made on another machine (a home folder copied over, a shared folder).
    // Nothing when the holder is a live process of this machine.
    struct Doubtful
    {
        QString host;      // empty when the file says nothing readable
        QDateTime written; // the file's last change, local time
    };
    std::optional<Doubtful> doubtfulHolder() const;
    // Removes a doubtful lock (the owner said no copy of the program has the
    // diary open) and takes the lock.
    State takeOver();

private:
    QLockFile m_file;
};
