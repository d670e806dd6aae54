// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/exchangeentry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <sys/stat.h>

// Reading what `import` is given, with read(2) only: never through a link
// where a folder's files are walked, never waiting on a pipe, never mapped
// (a file cut short while it is mapped would kill the tool). A file that
// changes while it is read is refused with an ExchangeError.
namespace SourceFiles {

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) { }
    ~Descriptor();
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void cannotRead(const QString &path, const QString &why);
QString systemError(int error);

// The whole of an open regular file of at most `limit` bytes.
QByteArray readOpenFile(int fd, const struct stat &opened, qint64 limit, const QString &path);

// A source named on the command line: a regular file, else refused.
QByteArray readSourceFile(const QString &path);

// The regular file `name` of the open folder `folder`; empty when it is a
// link, a folder or anything else than a regular file.
std::optional<QByteArray> readFileAt(int folder, const QByteArray &name, qint64 limit, const QString &shownPath);

// The same for a text: an editor's byte order mark is dropped, and bytes
// that are no UTF-8 are refused.
std::optional<QByteArray> readTextAt(int folder, const QByteArray &name, qint64 limit, const QString &shownPath);

// The folder at `path`, opened to read its files with readFileAt, and the
// names in it, in no order.
Descriptor openFolder(const QString &path);
QList<QByteArray> namesIn(const QString &path);

// Throws unless `path` is a regular file (after links): what a reader that
// hands the path to a library checks first.
void requireRegularFile(const QString &path);

} // namespace SourceFiles
