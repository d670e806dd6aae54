// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/storeerror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Files that are their owner's alone: the diary, its backups and drafts, the
// companion tool's outputs. Every file is made new with mode 0600, never
// through a link and never over a file already there. A file that takes the
// place of another is written whole under a name beside it and renamed, so
// that a kill, a power cut or a full disk leaves the old file or the whole
// new one at the name, never a part. Every failure throws StoreError with the
// system's errno and its words; `code` is the store's code it carries.
namespace OwnerFile {

using Code = StoreError::Code;

// Throws StoreError: `what` (translated, naming the step and the file), then
// the system's words for `error`.
[[noreturn]] void fail(const QString &what, int error, Code code = StoreError::FileFailed);

// Creates `path` with mode 0600 from its first byte, never through a link and
// never over anything already there. The open descriptor, or -1 with errno set.
int createNew(const QString &path);

// Writes all of `bytes` to `fd`, again after an interrupted write. 0, or the
// errno of the write that failed.
int writeAll(int fd, QByteArrayView bytes);

// The whole of the regular file at `path`, opened without following a link
// and without waiting on a pipe or a device, and read to its size (never
// into a buffer of `maxBytes`): nothing when there is no file. A link, a file
// of another kind or one past `maxBytes` throws `refused`; a file that cannot
// be opened or read throws StoreError (FileFailed) with the system's words.
std::optional<QByteArray> readRegular(const QString &path, qint64 maxBytes, const StoreError &refused);

// Creates `path` new (see createNew) holding `bytes`. Unsynced is for the many
// small files of an export, which can be made again. A failure leaves no file.
enum class Sync { Synced, Unsynced };
void writeNew(const QString &path, QByteArrayView bytes, Sync sync, Code code = StoreError::FileFailed);

// Writes the file at `path` to the disk.
void syncFile(const QString &path, Code code = StoreError::FileFailed);
// Makes the names in `folder` (new, renamed or removed) survive a power cut.
// Best effort: a folder that cannot be opened or synced leaves the names as
// the system keeps them.
void syncFolder(const QString &folder);
// The same where work that cannot sync its folder has failed.
void syncFolderOrFail(const QString &folder, Code code = StoreError::FileFailed);

// Whether a rename into place may take the place of a file already there.
// Never renames with RENAME_NOREPLACE: not even a file made meanwhile is lost.
enum class Replace { Allowed, Never };

// Renames `from` to `to`; the folder is not synced.
void rename(const QString &from, const QString &to, Replace replace, Code code = StoreError::FileFailed);
// Renames the finished, synced file `part` to `path` in the same folder and
// syncs the folder. A failure leaves `part` where it was.
void renameIntoPlace(const QString &part, const QString &path, Replace replace, Code code = StoreError::FileFailed);

// A new file written under a name of its own beside `path`, then renamed to
// `path` by commit(). The part is named `partPrefix` followed by random
// letters (`partPrefix` is a path in the folder of `path`). Unless set aside
// or committed, the part goes with this object.
class FileBeside
{
public:
    FileBeside(const QString &path, const QString &partPrefix, Code code = StoreError::FileFailed);
    ~FileBeside();
    FileBeside(const FileBeside &) = delete;
    FileBeside &operator=(const FileBeside &) = delete;

    void write(QByteArrayView bytes);
    // Syncs and closes the part and keeps it for the caller: its path.
    QString setAside();
    // Syncs the part and renames it into place (see renameIntoPlace).
    void commit(Replace replace);

    const QString &partPath() const { return m_part; }

private:
    QString m_path;
    QString m_part;
    Code m_code;
    int m_fd = -1;
    bool m_kept = false;
};

// The file `from` copied, in pieces and never held in memory whole, to a new
// synced file beside `path` (a FileBeside set aside): its path.
QString copyBeside(const QString &from, const QString &path, const QString &partPrefix,
                   Code code = StoreError::FileFailed);

// `bytes` as the whole file at `path`, through a FileBeside.
void writeWhole(const QString &path, const QString &partPrefix, QByteArrayView bytes, Replace replace,
                Code code = StoreError::FileFailed);

// Gives `file` the first free name of `<base><ending>`, `<base>-2<ending>`, …
// `<base>-100<ending>`, never replacing a file (RENAME_NOREPLACE, or a second
// name and then the old one goes where the file system has no such rename),
// and returns it. The folder is not synced.
QString moveToFreeName(const QString &file, const QString &base, const QString &ending,
                       Code code = StoreError::FileFailed);
// The same, but `file` keeps its name and gains a second one (a hard link).
QString linkToFreeName(const QString &file, const QString &base, const QString &ending,
                       Code code = StoreError::FileFailed);

// Overwrites a regular file's bytes with zeros, syncs them and removes it:
// for a copy whose contents must not linger in the free blocks it leaves
// (as far as the file system writes in place). Never follows a link. True
// when it is gone.
bool overwriteAndRemove(const QString &path);

} // namespace OwnerFile
