// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/sourcefiles.h"

#include "tools/common/adminio.h"
#include "tools/common/admintext.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace SourceFiles {

// Every refusal to read goes through here, so all messages name the path in printable form
// followed by the reason.
[[noreturn]] void cannotRead(const QString &path, const QString &why)
{
    throw ExchangeError(AdminText::tr("cannot read %1: %2").arg(AdminIo::printable(path), why));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray readOpenFile(int fd, const struct stat &opened, qint64 limit, const QString &path)
{
    // The size from the stat at opening is checked before any buffer is allocated. The message
    // rounds the limit down to whole MiB; e.g. a limit of 3,145,728 bytes reads as 3.
    if (opened.st_size > limit)
        throw ExchangeError(AdminText::tr("%1 is larger than %2 MiB, the most one entry may hold")
                                .arg(AdminIo::printable(path), QString::number(limit / (1024 * 1024))));
    // One byte more than the file had: reading it means the file grew.
    QByteArray bytes(static_cast<qsizetype>(opened.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + size, static_cast<size_t>(bytes.size() - size));
        // A read interrupted by a signal is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            cannotRead(path, systemError(errno));
        // End of file: a file cut short leaves `size` below the stat size, which the check below
        // refuses.
        if (got == 0)
            break;
        size += got;
    }
    struct stat after
    { };
    // The file counts as unchanged only if exactly the stat size was read, without the spare byte,
    // and its size and modification time, down to the nanosecond, still match those at opening.
    if (size != opened.st_size || ::fstat(fd, &after) != 0 || after.st_size != opened.st_size
        || after.st_mtim.tv_sec != opened.st_mtim.tv_sec || after.st_mtim.tv_nsec != opened.st_mtim.tv_nsec)
        throw ExchangeError(AdminText::tr("%1 changed while it was being read").arg(AdminIo::printable(path)));
    bytes.truncate(size);
    return bytes;
}

QByteArray readSourceFile(const QString &path)
{
    // O_NONBLOCK makes opening a FIFO that has no writer return at once; the type check below then
    // refuses it.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        cannotRead(path, systemError(errno));
    struct stat info
    { };
    if (::fstat(fd.get(), &info) != 0)
        cannotRead(path, systemError(errno));
    if (!S_ISREG(info.st_mode))
        cannotRead(path, AdminText::tr("it is no regular file"));
    // Half of qint64's maximum lets any real file through, so a source named on the command line
    // meets no size limit here.
    return readOpenFile(fd.get(), info, std::numeric_limits<qint64>::max() / 2, path);
}

std::optional<QByteArray> readFileAt(int folder, const QByteArray &name, qint64 limit, const QString &shownPath)
{
    const Descriptor fd(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // With O_NOFOLLOW, openat reports a symbolic link as ELOOP; any other failure throws.
    if (fd.get() < 0) {
        if (errno == ELOOP)
            return std::nullopt; // a link
        cannotRead(shownPath, systemError(errno));
    }
    struct stat info
    { };
    if (::fstat(fd.get(), &info) != 0)
        cannotRead(shownPath, systemError(errno));
    // A folder, FIFO or device is left out rather than refused.
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return readOpenFile(fd.get(), info, limit, shownPath);
}

std::optional<QByteArray> readTextAt(int folder, const QByteArray &name, qint64 limit, const QString &shownPath)
{
    std::optional<QByteArray> text = readFileAt(folder, name, limit, shownPath);
    if (!text)
        return text;
    // An editor's byte order mark is no part of the text.
    if (text->startsWith("\xEF\xBB\xBF"))
        text->remove(0, 3);
    // requireUtf8 is reached only for text that fails the full UTF-8 check.
    if (!text->isValidUtf8())
        requireUtf8(*text, AdminIo::printable(shownPath));
    return text;
}

Descriptor openFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        cannotRead(path, systemError(errno));
    return Descriptor(fd);
}

QList<QByteArray> namesIn(const QString &path)
{
    QList<QByteArray> names;
    std::error_code error;
    // The error_code form of the iterator reports an unreadable folder through `error` instead of
    // throwing. The names stay raw bytes, and the callers decode them.
    for (const auto &entry : std::filesystem::directory_iterator(QFile::encodeName(path).toStdString(), error))
        names << QByteArray::fromStdString(entry.path().filename().native());
    if (error)
        cannotRead(path, QString::fromStdString(error.message()));
    return names;
}

void requireRegularFile(const QString &path)
{
    struct stat info
    { };
    // stat follows links, unlike readFileAt, so a link to a regular file passes.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        cannotRead(path, systemError(errno));
    if (!S_ISREG(info.st_mode))
        cannotRead(path, AdminText::tr("it is no regular file"));
}

} // namespace SourceFiles
