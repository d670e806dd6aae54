// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diarylock.h"

#include "store/machinestate.h"
#include "store/storeerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

QString DiaryLock::pathFor(const QString &diaryPath)
{
    return MachineState::pathFor(diaryPath, QStringLiteral(".lock"));
}

DiaryLock::DiaryLock(const QString &diaryPath) : m_file(pathFor(diaryPath))
{
    // Only a lock whose process is gone is stale, however old it is: a diary
    // window may stay open for days.
    m_file.setStaleLockTime(0);
}

DiaryLock::State DiaryLock::take()
{
    if (m_file.isLocked())
        return State::Held;
    try {
        MachineState::makeFolder();
    } catch (const StoreError &) {
        return State::Unavailable;
    }
    if (m_file.tryLock(0))
        return State::Held;
    return m_file.error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unavailable;
}

std::optional<DiaryLock::Doubtful> DiaryLock::doubtfulHolder() const
{
    qint64 pid = 0;
    QString host, application;
    const QFileInfo file(m_file.fileName());
    if (!file.exists())
        return std::nullopt;
    const Doubtful doubtful{QString(), file.lastModified()};
    if (!m_file.getLockInfo(&pid, &host, &application))
        return doubtful; // empty, cut short or unreadable
    // QLockFile checks a holder on this machine itself: one that is gone is
    // taken over by take(), one that lives holds the lock.
    if (host.isEmpty() || host == QSysInfo::machineHostName())
        return std::nullopt;
    return Doubtful{host, doubtful.written};
}

DiaryLock::State DiaryLock::takeOver()
{
    if (!doubtfulHolder())
        return take();
    // Only a doubtful lock is removed: QLockFile's own stale-lock removal
    // would not touch it.
    QFile::remove(m_file.fileName());
    return take();
}
