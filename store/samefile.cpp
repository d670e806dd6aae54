// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/samefile.h"

#include <QFile>
#include <sys/stat.h>

bool isSameFile(const QString &a, const QString &b)
{
    struct stat first
    {
    }, second{};
    // stat follows links, so a link and its target compare equal. The device is compared too
    // because inode numbers repeat across file systems.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}
