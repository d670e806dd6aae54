#include "privatefile.h"

#include "adminio.h"
#include "admintext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile {

namespace {

[[noreturn]] void throwFor(const QString &what, const QString &path, int error)
{
    throw std::runtime_error(AdminText::tr("cannot %1 %2: %3")
                                 .arg(what, path, QString::fromLocal8Bit(std::strerror(error)))
                                 .toStdString());
}

void writeAll(int fd, QByteArrayView bytes, const QString &path)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throwFor(AdminText::tr("write"), path, errno);
        at += written;
        left -= written;
    }
}

int create(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
    if (fd < 0)
        throwFor(AdminText::tr("create"), path, errno);
    return fd;
}

} // namespace

Writer::Writer(const QString &path) : m_path(path)
{
    if (path.isEmpty())
        return;
    m_part = path + QStringLiteral(".part-%1").arg(::getpid());
    m_fd = create(m_part, O_TRUNC);
    ::fchmod(m_fd, 0600); // a part file left by a crash keeps its mode through O_CREAT
}

Writer::~Writer()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(QFile::encodeName(m_part).constData());
    }
}

void Writer::write(QByteArrayView bytes)
{
    if (m_path.isEmpty())
        AdminIo::result(bytes);
    else
        writeAll(m_fd, bytes, m_path);
}

void Writer::commit()
{
    if (m_path.isEmpty())
        return;
    if (::fsync(m_fd) != 0 || ::close(std::exchange(m_fd, -1)) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(m_part).constData());
        throwFor(AdminText::tr("write"), m_path, error);
    }
    if (::rename(QFile::encodeName(m_part).constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(m_part).constData());
        throwFor(AdminText::tr("write"), m_path, error);
    }
    syncFolder(QFileInfo(m_path).absolutePath());
}

void write(const QString &path, QByteArrayView bytes)
{
    Writer writer(path);
    writer.write(bytes);
    writer.commit();
}

void writeNew(const QString &path, QByteArrayView bytes, Sync sync)
{
    const int fd = create(path, O_EXCL);
    try {
        writeAll(fd, bytes, path);
        if (sync == Sync::Synced && ::fsync(fd) != 0)
            throwFor(AdminText::tr("write"), path, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        throw;
    }
    if (::close(fd) != 0)
        throwFor(AdminText::tr("write"), path, errno);
}

void makeFolder(const QString &path)
{
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throwFor(AdminText::tr("create the folder"), path, errno);
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        throwFor(AdminText::tr("protect the folder"), path, errno);
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace PrivateFile
