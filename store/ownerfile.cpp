// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ownerfile.h"

#include "store/storetext.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerFile {

namespace {

// Far more than a folder holds by chance: past this, something is wrong.
constexpr int FreeNameTries = 100;

// Any unlink error is dropped; this only clears a part left by a failed write.
void removeQuietly(const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// Opens `path` (with `flags`) and syncs it: 0, or the errno of the step that failed.
int syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    // The descriptor is closed whether or not fsync succeeds; only the fsync or open errno comes
    // back.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Syncs and closes `fd`: 0, or the errno of the step that failed.
int syncAndClose(int fd)
{
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    // A failed sync is reported ahead of a failed close, and the descriptor is closed in both
    // cases.
    return synced ? synced : closed;
}

QString freeName(const QString &base, const QString &ending, int number)
{
    // Number 1 takes no suffix: base "x" and ending ".d" give x.d, then x-2.d, x-3.d and so on.
    return base + (number > 1 ? QStringLiteral("-%1").arg(number) : QString()) + ending;
}

// A second name for `from`, then the first goes: a rename that never replaces,
// for a file system that does not know RENAME_NOREPLACE.
int linkThenUnlink(const QByteArray &from, const QByteArray &to)
{
    // link fails with EEXIST when `to` already exists, which is what toFreeName looks for; a
    // failure of the unlink that follows is not reported.
    if (::link(from.constData(), to.constData()) != 0)
        return -1;
    ::unlink(from.constData());
    return 0;
}

int moveWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    const int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // EINVAL or ENOSYS mean the file system or kernel lacks RENAME_NOREPLACE. Any other failure,
    // EEXIST among them, is returned with errno left for the caller.
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS))
        return linkThenUnlink(from, to);
    return moved;
}

int linkWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    return ::link(from.constData(), to.constData());
}

QString toFreeName(const QString &file, const QString &base, const QString &ending, Code code,
                   int (*name)(const QByteArray &, const QByteArray &))
{
    const QByteArray from = QFile::encodeName(file);
    // Only EEXIST moves on to the next number. Any other errno throws at once, and so does EEXIST
    // once the 100th name is also taken.
    for (int number = 1;; ++number) {
        const QString to = freeName(base, ending, number);
        if (name(from, QFile::encodeName(to)) == 0)
            return to;
        const int error = errno;
        if (error != EEXIST || number >= FreeNameTries)
            fail(StoreText::tr("cannot give %1 the name %2").arg(file, to), error, code);
    }
}

} // namespace

void fail(const QString &what, int error, Code code)
{
    // The message joins `what` with the system's text for the errno, and the errno itself goes
    // into the error as its engine code.
    throw StoreError(code, StoreText::tr("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error))),
                     EngineCode::system(error));
}

int createNew(const QString &path)
{
    // With O_CREAT and O_EXCL, anything already at the path, a symbolic link included, fails with
    // EEXIST. The file is made for its owner's reading and writing alone, and -1 with errno comes
    // back on failure.
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        // A write interrupted by a signal is retried, and a short write carries on with the rest.
        // A write of zero bytes would loop forever, so it counts as EIO.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        at += written;
        left -= written;
    }
    return 0;
}

std::optional<QByteArray> readRegular(const QString &path, qint64 maxBytes, const StoreError &refused)
{
    // O_NONBLOCK keeps the open of a FIFO from hanging before fstat can turn it down. O_NOFOLLOW
    // makes a symbolic link fail with ELOOP, which is answered with `refused`.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        if (errno == ELOOP)
            throw refused;
        fail(StoreText::tr("cannot read %1").arg(path), errno);
    }
    struct stat status = {};
    // A non-regular file, or one larger than maxBytes, is refused before any byte is read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes) {
        ::close(fd);
        throw refused;
    }
    QFile file;
    // QFile owns the descriptor only once open succeeds, so a failure closes it here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(StoreText::tr("cannot read %1").arg(path), EACCES);
    }
    // Read to the size found, not to the limit: QIODevice::read(maxBytes)
    // would first make (and zero) a buffer of all of it.
    QByteArray bytes = file.read(status.st_size);
    if (file.error() != QFileDevice::NoError)
        fail(StoreText::tr("cannot read %1").arg(path), EIO);
    return bytes;
}

void writeNew(const QString &path, QByteArrayView bytes, Sync sync, Code code)
{
    const int fd = createNew(path);
    if (fd < 0) {
        const int error = errno;
        fail(StoreText::tr("cannot create %1").arg(path), error, code);
    }
    // A failed write, sync or close removes the new file before throwing, so a failed call leaves
    // no half-written file behind; the folder itself is not synced here.
    int error = writeAll(fd, bytes);
    if (error == 0)
        error = sync == Sync::Synced ? syncAndClose(fd) : (::close(fd) == 0 ? 0 : errno);
    else
        ::close(fd);
    if (error != 0) {
        removeQuietly(path);
        fail(StoreText::tr("cannot write %1").arg(path), error, code);
    }
}

void syncFile(const QString &path, Code code)
{
    if (const int error = syncPath(path, 0))
        fail(StoreText::tr("cannot write %1 to the disk").arg(path), error, code);
}

void syncFolder(const QString &folder)
{
    // The errno is dropped; callers that must know use syncFolderOrFail.
    syncPath(folder, O_DIRECTORY);
}

void syncFolderOrFail(const QString &folder, Code code)
{
    if (const int error = syncPath(folder, O_DIRECTORY))
        fail(StoreText::tr("cannot write %1 to the disk").arg(folder), error, code);
}

void rename(const QString &from, const QString &to, Replace replace, Code code)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // Replace::Allowed lets rename atomically replace an existing target; otherwise an existing
    // target fails with EEXIST.
    const int renamed = replace == Replace::Allowed ? ::rename(source.constData(), target.constData())
                                                    : moveWithoutReplacing(source, target);
    if (renamed != 0) {
        const int error = errno;
        fail(StoreText::tr("cannot rename %1 to %2").arg(from, to), error, code);
    }
}

void renameIntoPlace(const QString &part, const QString &path, Replace replace, Code code)
{
    rename(part, path, replace, code);
    // Syncing the folder puts the new name itself on disk; a failure there is not reported.
    syncFolder(QFileInfo(path).absolutePath());
}

FileBeside::FileBeside(const QString &path, const QString &partPrefix, Code code) : m_path(path), m_code(code)
{
    for (int attempt = 1;; ++attempt) {
        // The part name is partPrefix followed by a random 64-bit number in base 36; on EEXIST
        // another number is drawn, up to 100 tries. The target path is not touched until commit.
        m_part = partPrefix + QString::number(QRandomGenerator::system()->generate64(), 36);
        m_fd = createNew(m_part);
        if (m_fd >= 0)
            return;
        const int error = errno;
        if (error != EEXIST || attempt >= FreeNameTries)
            fail(StoreText::tr("cannot create %1").arg(m_part), error, m_code);
    }
}

FileBeside::~FileBeside()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Unless kept, the part is removed, so an exception anywhere before commit or setAside leaves
    // no part behind.
    if (!m_kept)
        removeQuietly(m_part);
}

void FileBeside::write(QByteArrayView bytes)
{
    if (const int error = writeAll(m_fd, bytes))
        fail(StoreText::tr("cannot write %1").arg(m_path), error, m_code);
}

QString FileBeside::setAside()
{
    // m_fd becomes -1 before the sync, so the destructor never closes the descriptor twice; if
    // this throws, m_kept is still false and the part goes.
    if (const int error = syncAndClose(std::exchange(m_fd, -1)))
        fail(StoreText::tr("cannot write %1 to the disk").arg(m_path), error, m_code);
    m_kept = true;
    return m_part;
}

void FileBeside::commit(Replace replace)
{
    setAside();
    m_kept = false; // until it has its name
    renameIntoPlace(m_part, m_path, replace, m_code);
    // After the rename the part's name is gone, and this keeps the destructor from acting on it.
    m_kept = true;
}

// Returns the part synced and kept but not renamed; the caller gives it its name.
QString copyBeside(const QString &from, const QString &path, const QString &partPrefix, Code code)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int error = errno;
        fail(StoreText::tr("cannot read %1").arg(from), error, code);
    }
    // The guard closes the source on every path out, each throw included.
    const auto closeIn = qScopeGuard([in] { ::close(in); });
    FileBeside copy(path, partPrefix, code);
    // Copies in pieces of 1 MiB (1 << 20 bytes); an interrupted read is retried.
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in, piece.data(), static_cast<size_t>(piece.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            fail(StoreText::tr("cannot read %1").arg(from), error, code);
        }
        if (got == 0)
            return copy.setAside();
        copy.write(QByteArrayView(piece.constData(), got));
    }
}

// The target never holds a half-written file: readers see the old file or the whole new one, and
// any failure removes the part.
void writeWhole(const QString &path, const QString &partPrefix, QByteArrayView bytes, Replace replace, Code code)
{
    FileBeside file(path, partPrefix, code);
    file.write(bytes);
    file.commit(replace);
}

QString moveToFreeName(const QString &file, const QString &base, const QString &ending, Code code)
{
    // The file leaves its old name.
    return toFreeName(file, base, ending, code, moveWithoutReplacing);
}

QString linkToFreeName(const QString &file, const QString &base, const QString &ending, Code code)
{
    // The file keeps its old name as well as the new one.
    return toFreeName(file, base, ending, code, linkWithoutReplacing);
}

// Zeros the size found at open in 64 KiB pieces, then unlinks. A 150000-byte file takes 65536,
// 65536 and 18928 bytes. A write error stops the zeroing, but the unlink still happens. A symbolic
// link, or anything that is not a regular file, is just unlinked.
bool overwriteAndRemove(const QString &path)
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
    // True when the name is gone, including when it was never there.
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
}

} // namespace OwnerFile
