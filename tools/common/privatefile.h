#pragma once

#include <QByteArray>
#include <QString>

// Files that hold diary text leave the tool readable by their owner only:
// folders 0700, files 0600. Failures throw std::runtime_error naming the path.
namespace PrivateFile {

// Streams bytes into a file through a part file beside it, which commit()
// renames into place, so that a reader sees the old file or the whole new one
// and a failure leaves no half-written file. An empty path streams to
// standard output instead.
class Writer
{
public:
    explicit Writer(const QString &path);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void write(QByteArrayView bytes);
    void commit();

private:
    QString m_path;
    QString m_part;
    int m_fd = -1;
};

// The whole file at once, through a Writer.
void write(const QString &path, QByteArrayView bytes);

// Creates a new file that must not exist yet. Unsynced is for the many small
// files of an export, which can be made again.
enum class Sync { Synced, Unsynced };
void writeNew(const QString &path, QByteArrayView bytes, Sync sync);

// Creates the folder (and its parents) if needed and makes it the owner's alone.
void makeFolder(const QString &path);

// Makes a rename or a new name in `folder` survive a power cut.
void syncFolder(const QString &folder);

} // namespace PrivateFile
