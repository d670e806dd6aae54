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
// process is gone.
//
// The lock is never beside the diary, where a sync service would carry it to
// another machine. A lock that names another machine can only come from a
// home or state folder that machines share: it keeps nobody out, and is taken
// over. The release before kept its lock beside the diary (data.sql.lock):
// one of a live process of this machine (that release running now) still
// holds the diary; any other there is left alone, never read as ours.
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
    // The host name another machine's lock named, when take() took it over;
    // empty otherwise. The diary may be open there.
    const QString &takenFrom() const { return m_takenFrom; }

    // A lock file held elsewhere that says nothing of its holder (empty, cut
    // short, unreadable): whether it is left by a program that is gone cannot
    // be checked. Nothing when the holder is known.
    struct Doubtful
    {
        QDateTime written; // the file's last change, local time
    };
    std::optional<Doubtful> doubtfulHolder() const;
    // Removes a doubtful lock (the owner said no copy of the program has the
    // diary open) and takes the lock.
    State takeOver();

private:
    // Removes the lock file when `stillTrue` holds for it, checked again
    // while no other copy of the program on this machine may do the same, and
    // takes the lock.
    template<typename Check> State replaceWhen(Check stillTrue);

    QLockFile m_file;
    QString m_besideDiary;
    QString m_takenFrom;
};
