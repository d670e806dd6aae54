// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/ownerfile.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Where the tool's outputs may go. They hold diary text, so they are their
// owner's alone (store/ownerfile.h): folders 0700, files 0600, each written
// whole beside its name and renamed into place. Failures throw StoreError
// naming the path.
namespace OutputFile {

// What an output file may take the place of. The diary (its file, journal or
// write-ahead log, known by device and inode whatever name reaches them) is
// never written over; any other existing file only with `force`.
struct Rule
{
    QString diary;
    bool force = false;
};

// Throws when `path` names something the rule does not let an output replace.
void checkOutput(const QString &path, const Rule &rule);

// Streams bytes into a file through a part beside it (`<path>.part-<random>`),
// which commit() renames into place, so that a reader sees the old file or
// the whole new one and a failure leaves no half-written file. Without
// `force` the rename never replaces a file, not even one made meanwhile. An
// empty path streams to standard output instead, unless standard output is
// the diary.
class Writer
{
public:
    Writer(const QString &path, const Rule &rule);

    void write(QByteArrayView bytes);
    void commit();

private:
    QString m_path;
    Rule m_rule;
    std::optional<OwnerFile::FileBeside> m_file;
};

// The whole file at once, through a Writer.
void write(const QString &path, QByteArrayView bytes, const Rule &rule);

// Creates the folder (and its parents) if needed and makes it the owner's alone.
void makeFolder(const QString &path);

} // namespace OutputFile
