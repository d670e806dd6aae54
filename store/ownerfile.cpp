// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ownerfile.h"

#include "store/storeerror.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OwnerFile::createNew(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int OwnerFile::writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        at += written;
        left -= written;
    }
    return 0;
}

void OwnerFile::fail(const QString &what, int error)
{
    throw StoreError(StoreError::FileFailed, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)),
                     EngineCode::system(error));
}

bool OwnerFile::overwriteAndRemove(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat status = {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            const QByteArray zeros(64 * 1024, '\0');
            for (off_t done = 0; done < status.st_size;) {
                const auto chunk = static_cast<qsizetype>(std::min<off_t>(zeros.size(), status.st_size - done));
                if (writeAll(fd, QByteArrayView(zeros.constData(), chunk)) != 0)
                    break;
                done += chunk;
            }
            ::fdatasync(fd);
        }
        ::close(fd);
    }
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
}

void OwnerFile::syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
