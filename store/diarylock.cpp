// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diarylock.h"

#include "store/machinestate.h"
#include "store/storeerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Ending = QStringLiteral(".lock");

// What a lock file says of its holder, as QLockFile writes it: one line each
// for the process id, the program's name, the host name, the machine's id
// and the boot's id (the last two since Qt 5.10).
struct Holder
{
    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machineId;
    QByteArray bootId;

    bool onThisMachine() const
    {
        return (host.isEmpty() || host == QSysInfo::machineHostName())
            && (machineId.isEmpty() || machineId == QSysInfo::machineUniqueId());
    }

    // Whether the holder runs now: a process of that id and name, started
    // since this machine's last boot.
    bool alive() const
    {
        if (!bootId.isEmpty() && bootId != QSysInfo::bootUniqueId())
            return false;
        if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
            return false;
        // Another program may have been given the id since.
        QString running = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (running.isEmpty())
            return true; // cannot be told: taken for the holder
        running = QFileInfo(running.remove(QStringLiteral(" (deleted)"))).fileName();
        return running == program;
    }
};

// The holder named in the lock file at `path`; nothing when there is none or
// it says nothing readable. Reads a regular file only, never through a link,
// and creates nothing.
std::optional<Holder> holderIn(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status = {};
    QByteArray bytes(4096, Qt::Uninitialized);
    ssize_t got = -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        got = ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    bytes.truncate(got);
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3)
        return std::nullopt;
    Holder holder;
    bool number = false;
    holder.pid = lines.at(0).toLongLong(&number);
    if (!number || holder.pid <= 0)
        return std::nullopt;
    holder.program = QString::fromUtf8(lines.at(1));
    holder.host = QString::fromUtf8(lines.at(2));
    holder.machineId = lines.value(3);
    holder.bootId = lines.value(4);
    return holder;
}

} // namespace

QString DiaryLock::pathFor(const QString &diaryPath)
{
    return MachineState::pathFor(diaryPath, Ending);
}

DiaryLock::DiaryLock(const QString &diaryPath)
    : m_file(pathFor(diaryPath)), m_besideDiary(MachineState::besideDiary(diaryPath, Ending))
{
    // Only a lock whose process is gone is stale, however old it is: a diary
    // window may stay open for days.
    m_file.setStaleLockTime(0);
}

DiaryLock::State DiaryLock::take()
{
    if (m_file.isLocked())
        return State::Held;
    // The release before, running now on this machine, has the diary open.
    if (const std::optional<Holder> before = holderIn(m_besideDiary);
        before && before->onThisMachine() && before->alive())
        return State::HeldElsewhere;
    try {
        MachineState::makeFolder();
    } catch (const StoreError &) {
        return State::Unavailable;
    }
    if (m_file.tryLock(0))
        return State::Held;
    if (m_file.error() != QLockFile::LockFailedError)
        return State::Unavailable;
    // QLockFile checks a holder on this machine itself: one that is gone is
    // taken over, one that lives holds the lock. Another machine's lock is
    // one this machine cannot check, and has no say here.
    const std::optional<Holder> holder = holderIn(m_file.fileName());
    if (!holder || holder->onThisMachine())
        return State::HeldElsewhere;
    const State state = replaceWhen([](const std::optional<Holder> &now) { return now && !now->onThisMachine(); });
    if (state == State::Held)
        m_takenFrom = holder->host;
    return state;
}

std::optional<DiaryLock::Doubtful> DiaryLock::doubtfulHolder() const
{
    const QFileInfo file(m_file.fileName());
    if (!file.exists() || holderIn(m_file.fileName()))
        return std::nullopt;
    return Doubtful{file.lastModified()}; // empty, cut short or unreadable
}

DiaryLock::State DiaryLock::takeOver()
{
    if (!doubtfulHolder())
        return take();
    // Only a doubtful lock is removed: QLockFile's own stale-lock removal
    // would not touch it.
    return replaceWhen(
        [this](const std::optional<Holder> &now) { return !now && QFileInfo::exists(m_file.fileName()); });
}

template<typename Check> DiaryLock::State DiaryLock::replaceWhen(Check stillTrue)
{
    {
        // Two copies started at once must not both remove a lock, the second
        // then the first one's new lock.
        QLockFile removal(m_file.fileName() + QStringLiteral(".takeover"));
        if (!removal.tryLock(2000))
            return State::HeldElsewhere;
        if (stillTrue(holderIn(m_file.fileName())))
            QFile::remove(m_file.fileName());
        if (m_file.tryLock(0))
            return State::Held;
    }
    return m_file.error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unavailable;
}
