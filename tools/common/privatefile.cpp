// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/privatefile.h"

#include "store/ownerfile.h"
#include "store/storeerror.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile {

// Every failure in this namespace ends here: StoreError FileFailed, carrying the errno as a system
// engine code so that describe prints its number. For example, ("create", "/x/out.sql", error)
// reads "cannot create /x/out.sql: " followed by strerror's text.
void fail(const QString &what, const QString &path, int error)
{
    throw StoreError(StoreError::FileFailed,
                     AdminText::tr("cannot %1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))),
                     EngineCode::system(error));
}

namespace {

// OwnerFile::writeAll returns 0 on success and otherwise an error number, which is passed on as
// the errno.
void writeAll(int fd, QByteArrayView bytes, const QString &path)
{
    if (const int error = OwnerFile::writeAll(fd, bytes))
        fail(AdminText::tr("write"), path, error);
}

// Device and inode identify a file whatever name reaches it, so a hard link or symbolic link to
// the diary is still recognised.
struct FileId
{
    dev_t device;
    ino_t inode;
    bool operator==(const FileId &) const = default;
};

// stat follows links, so a dangling link or a missing file both give nothing.
std::optional<FileId> idOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// The diary's file and the files SQLite keeps beside it while it writes.
bool isTheDiary(const FileId &id, const QString &diary)
{
    // An empty diary path means no diary is known, and nothing is refused as being the diary.
    if (diary.isEmpty())
        return false;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        if (idOf(diary + QLatin1String(suffix)) == id)
            return true;
    }
    return false;
}

[[noreturn]] void refuseTheDiary(const QString &path)
{
    throw StoreError(StoreError::OutputRefused, AdminText::tr("%1 is the diary itself; it is never written over, "
                                                              "not even with --force. Nothing was written.")
                                                    .arg(path));
}

// Renames `from` to `to`; without `replace`, only where nothing is at `to` yet.
int renameTo(const QString &from, const QString &to, bool replace)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (replace)
        return ::rename(source.constData(), target.constData());
    return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
}

} // namespace

// Four cases: nothing at the path passes; a dangling link counts as a taken name; the diary is
// refused even with force; any other existing file is refused unless force is given.
void checkOutput(const QString &path, const OutputRule &rule)
{
    const std::optional<FileId> id = idOf(path);
    if (!id) {
        struct stat link {};
        // A dangling link would lead the rename past nothing, but it is still a name taken.
        if (::lstat(QFile::encodeName(path).constData(), &link) != 0)
            return;
    } else if (isTheDiary(*id, rule.diary)) {
        refuseTheDiary(path);
    }
    if (!rule.force)
        throw StoreError(StoreError::OutputRefused,
                         AdminText::tr("%1 already exists; give --force to replace it. Nothing was written.").arg(path));
}

// The name is the given path, the tag, then a random 64-bit number in base 36. Only EEXIST is
// retried; any other error fails at once, and an EEXIST on attempt 100 (the 101st try) fails too.
Temporary createTemporary(const QString &beside, const QString &tag)
{
    for (int attempt = 0;; ++attempt) {
        const QString path = beside + tag
                             + QString::number(QRandomGenerator::system()->generate64(), 36);
        const int fd = OwnerFile::createNew(path);
        if (fd >= 0)
            return {fd, path};
        if (errno != EEXIST || attempt >= 100)
            fail(AdminText::tr("create"), path, errno);
    }
}

// The file is copied in 1 MiB pieces, with reads interrupted by a signal retried, and synced
// before it is closed. The caller gets the path of the finished copy and becomes its owner.
QString copyToTemporary(const QString &from, const QString &beside, const QString &tag)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        fail(AdminText::tr("read"), from, errno);
    const Temporary out = createTemporary(beside, tag);
    try {
        QByteArray piece(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t got = ::read(in, piece.data(), static_cast<size_t>(piece.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                fail(AdminText::tr("read"), from, errno);
            if (got == 0)
                break;
            writeAll(out.fd, QByteArrayView(piece.constData(), got), out.path);
        }
        if (::fsync(out.fd) != 0)
            fail(AdminText::tr("write"), out.path, errno);
    } catch (...) {
        ::close(in);
        ::close(out.fd);
        ::unlink(QFile::encodeName(out.path).constData());
        // On any failure both descriptors are closed and the half-made copy is removed before the
        // exception goes on.
        throw;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so a close error is also a failure
    // and the copy is removed.
    if (::close(out.fd) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(out.path).constData());
        fail(AdminText::tr("write"), out.path, error);
    }
    return out.path;
}

// Standard output is refused only when it is a regular file that is the diary; pipes and terminals
// pass. For a path, the check comes before the part is made, so a refused path leaves no part
// behind.
Writer::Writer(const QString &path, const OutputRule &rule) : m_path(path), m_rule(rule)
{
    if (path.isEmpty()) {
        // `>> data.sql` would add the export to the diary's own file.
        struct stat out {};
        if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode)
            && isTheDiary({out.st_dev, out.st_ino}, rule.diary))
            refuseTheDiary(AdminText::tr("standard output"));
        return;
    }
    checkOutput(path, rule);
    Temporary part = createTemporary(path, QStringLiteral(".part-"));
    m_fd = part.fd;
    m_part = part.path;
}

// A part that commit has not yet closed is closed and removed, so an exception between write and
// commit leaves no part file.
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
    // std::exchange sets m_fd to -1 before the close, so the destructor never closes the
    // descriptor a second time, whatever close returns.
    if (::fsync(m_fd) != 0 || ::close(std::exchange(m_fd, -1)) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(m_part).constData());
        fail(AdminText::tr("write"), m_path, error);
    }
    // What is at the path now counts, not what was there when the writing began.
    if (const std::optional<FileId> id = idOf(m_path); id && isTheDiary(*id, m_rule.diary)) {
        ::unlink(QFile::encodeName(m_part).constData());
        refuseTheDiary(m_path);
    }
    // With force, rename replaces the old file in one step; without it, a file created since
    // checkOutput makes this fail instead of being replaced.
    if (renameTo(m_part, m_path, m_rule.force) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(m_part).constData());
        fail(AdminText::tr("write"), m_path, error);
    }
    // The folder is synced so that the rename itself, not only the file's data, survives a crash.
    syncFolder(QFileInfo(m_path).absolutePath());
}

void write(const QString &path, QByteArrayView bytes, const OutputRule &rule)
{
    Writer writer(path, rule);
    writer.write(bytes);
    writer.commit();
}

// createNew fails with EEXIST when the name is already taken, which createTemporary relies on too.
// Only Sync::Synced calls fsync before close.
void writeNew(const QString &path, QByteArrayView bytes, Sync sync)
{
    const int fd = OwnerFile::createNew(path);
    if (fd < 0)
        fail(AdminText::tr("create"), path, errno);
    try {
        writeAll(fd, bytes, path);
        if (sync == Sync::Synced && ::fsync(fd) != 0)
            fail(AdminText::tr("write"), path, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        throw;
    }
    if (::close(fd) != 0)
        fail(AdminText::tr("write"), path, errno);
}

void makeFolder(const QString &path)
{
    // An existing folder is left as it is, but it is set to 0700 either way, and mkpath also
    // creates any missing parents.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        fail(AdminText::tr("create the folder"), path, errno);
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        fail(AdminText::tr("protect the folder"), path, errno);
}

void syncFolder(const QString &folder)
{
    OwnerFile::syncFolder(folder);
}

} // namespace PrivateFile
