// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diarylock.h"

#include <QFileInfo>

QString DiaryLock::pathFor(const QString &diaryPath)
{
    const QFileInfo diary(diaryPath);
    const QString canonical = diary.canonicalFilePath();
    return (canonical.isEmpty() ? diary.absoluteFilePath() : canonical) + QStringLiteral(".lock");
}

DiaryLock::DiaryLock(const QString &diaryPath) : m_file(pathFor(diaryPath))
{
    // Only a lock whose process is gone is stale, however old it is: a diary
    // window may stay open for days.
    m_file.setStaleLockTime(0);
}

DiaryLock::State DiaryLock::take()
{
    if (m_file.isLocked() || m_file.tryLock(0))
        return State::Held;
    return m_file.error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unavailable;
}
