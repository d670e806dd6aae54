// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

// One diary window per diary: a lock file beside the diary
// (data.sql.lock), held while the windows have it open. mossvale-admin takes
// the same lock before it puts a new file in the diary's place, so that it
// never pulls the file from under an open window. A lock left behind by a
// program that was killed is taken over: its process is gone.
class DiaryLock
{
public:
    enum class State {
        Held,          // this program holds it now
        HeldElsewhere, // a running program holds it
        Unavailable,   // no lock file can be made there: a missing or read-only folder
    };

    explicit DiaryLock(const QString &diaryPath);
    DiaryLock(const DiaryLock &) = delete;
    DiaryLock &operator=(const DiaryLock &) = delete;

    // The lock file of the diary at `diaryPath`: beside the file itself, where
    // the path is a link to it.
    static QString pathFor(const QString &diaryPath);

    // Tries once, without waiting. The lock goes with this object.
    State take();

private:
    QLockFile m_file;
};
