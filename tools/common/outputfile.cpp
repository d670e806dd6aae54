// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/outputfile.h"

#include "store/diarylocation.h"
#include "store/storeerror.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace OutputFile {

namespace {

struct FileId
{
    dev_t device;
    ino_t inode;
    bool operator==(const FileId &) const = default;
};

std::optional<FileId> idOf(const QString &path)
{
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// The diary's file and the files SQLite keeps beside it while it writes.
bool isTheDiary(const FileId &id, const QString &diary)
{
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
    throw StoreError(StoreError::OutputRefused,
                     AdminText::tr("%1 is the diary itself; it is never written over, "
                                   "not even with --force. Nothing was written.")
                         .arg(path));
}

} // namespace

void checkOutput(const QString &path, const Rule &rule)
{
    const std::optional<FileId> id = idOf(path);
    if (!id) {
        struct stat link
        { };
        // A dangling link would lead the rename past nothing, but it is still a name taken.
        if (::lstat(QFile::encodeName(path).constData(), &link) != 0)
            return;
    } else if (isTheDiary(*id, rule.diary)) {
        refuseTheDiary(path);
    }
    if (!rule.force)
        throw StoreError(
            StoreError::OutputRefused,
            AdminText::tr("%1 already exists; give --force to replace it. Nothing was written.").arg(path));
}

Writer::Writer(const QString &path, const Rule &rule) : m_path(path), m_rule(rule)
{
    if (path.isEmpty()) {
        // `>> data.sql` would add the export to the diary's own file.
        struct stat out
        { };
        if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode)
            && isTheDiary({out.st_dev, out.st_ino}, rule.diary))
            refuseTheDiary(AdminText::tr("standard output"));
        return;
    }
    checkOutput(path, rule);
    m_file.emplace(path, path + QStringLiteral(".part-"));
}

void Writer::write(QByteArrayView bytes)
{
    if (m_file)
        m_file->write(bytes);
    else
        AdminIo::result(bytes);
}

void Writer::commit()
{
    if (!m_file)
        return;
    // What is at the path now counts, not what was there when the writing began.
    if (const std::optional<FileId> id = idOf(m_path); id && isTheDiary(*id, m_rule.diary))
        refuseTheDiary(m_path);
    m_file->commit(m_rule.force ? OwnerFile::Replace::Allowed : OwnerFile::Replace::Never);
}

void write(const QString &path, QByteArrayView bytes, const Rule &rule)
{
    Writer writer(path, rule);
    writer.write(bytes);
    writer.commit();
}

void makeFolder(const QString &path)
{
    DiaryLocation::makeOwnFolder(path);
    // An empty folder that was there already is made the owner's too.
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0) {
        const int error = errno;
        OwnerFile::fail(AdminText::tr("cannot protect the folder %1").arg(path), error);
    }
}

} // namespace OutputFile
