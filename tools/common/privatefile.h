// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Files that hold diary text leave the tool readable by their owner only:
// folders 0700, files 0600. Failures throw StoreError naming the path, with
// the system's errno where the system refused.
namespace PrivateFile {

// Throws StoreError (FileFailed): "cannot <what> <path>: <the system's words>".
[[noreturn]] void fail(const QString &what, const QString &path, int error);

// What an output file may take the place of. The diary (its file, journal or
// write-ahead log, known by device and inode whatever name reaches them) is
// never written over; any other existing file only with `force`.
struct OutputRule
{
    QString diary;
    bool force = false;
};

// Throws when `path` names something the rule does not let an output replace.
void checkOutput(const QString &path, const OutputRule &rule);

// A new temporary file beside `beside`, named `<beside><tag><random>`: made
// with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600, so that it is nobody else's
// file and never one a link points at.
struct Temporary
{
    int fd = -1;
    QString path;
};
Temporary createTemporary(const QString &beside, const QString &tag);

// Copies the file `from` into a new temporary file (see createTemporary), in
// pieces, and syncs it; returns the temporary file's path.
QString copyToTemporary(const QString &from, const QString &beside, const QString &tag);

// Streams bytes into a file through a temporary file beside it, which commit()
// renames into place, so that a reader sees the old file or the whole new one
// and a failure leaves no half-written file. Without `force` the rename never
// replaces a file, not even one made meanwhile. An empty path streams to
// standard output instead, unless standard output is the diary.
class Writer
{
public:
    Writer(const QString &path, const OutputRule &rule);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void write(QByteArrayView bytes);
    void commit();

private:
    QString m_path;
    OutputRule m_rule;
    QString m_part;
    int m_fd = -1;
};

// The whole file at once, through a Writer.
void write(const QString &path, QByteArrayView bytes, const OutputRule &rule);

// Creates a new file that must not exist yet. Unsynced is for the many small
// files of an export, which can be made again.
enum class Sync { Synced, Unsynced };
void writeNew(const QString &path, QByteArrayView bytes, Sync sync);

// Creates the folder (and its parents) if needed and makes it the owner's alone.
void makeFolder(const QString &path);

// Makes a rename or a new name in `folder` survive a power cut.
void syncFolder(const QString &folder);

} // namespace PrivateFile
