// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

// Files that are their owner's alone: the diary, its backups, the companion
// tool's outputs.
namespace OwnerFile {

// Creates `path` with mode 0600 from its first byte, never through a link and
// never over anything already there. The open descriptor, or -1 with errno set.
int createNew(const QString &path);

// Writes all of `bytes` to `fd`, again after an interrupted write. 0, or the
// errno of the write that failed.
int writeAll(int fd, QByteArrayView bytes);

// Throws StoreError (FileFailed) for a step on a file the system refused:
// `what` names the step and the file, the system's words follow.
[[noreturn]] void fail(const QString &what, int error);

// Overwrites a regular file's bytes with zeros, syncs them and removes it:
// for a copy whose contents must not linger in the free blocks it leaves
// (as far as the file system writes in place). Never follows a link. True
// when it is gone.
bool overwriteAndRemove(const QString &path);

// Makes the new names in `folder` survive a power cut. Best effort: a folder
// that cannot be opened or synced leaves the names as the system keeps them.
void syncFolder(const QString &folder);

} // namespace OwnerFile
