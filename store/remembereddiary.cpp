// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/remembereddiary.h"

#include "store/diarylocation.h"
#include "store/ownerfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace RememberedDiary {

namespace {

const QString FileName = QStringLiteral("last-diary");
// A new copy is written under this name and a few random letters, then renamed.
const QString PartPrefix = u'.' + FileName + QStringLiteral(".part-");
// Far more than any path: a larger file is not this program's.
constexpr qint64 MostBytes = 64 * 1024;

// Copies a kill cut short before their rename.
void removeCopiesCutShort(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList({PartPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

} // namespace

QString filePath()
{
    // The configuration folder of an application named Mossvale, whatever
    // name the running program goes by (the companion tool's is its own).
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Mossvale/")
        + FileName;
}

QString read()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > MostBytes)
        return {};
    QByteArray bytes = file.read(MostBytes);
    // The one line end; any other belongs to the path.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return {};
    return QFile::decodeName(bytes);
}

void write(const QString &path)
{
    if (read() == path)
        return;
    const QString file = filePath();
    const QString folder = QFileInfo(file).path();
    DiaryLocation::makeOwnFolder(folder);
    removeCopiesCutShort(folder);
    OwnerFile::writeWhole(file, folder + u'/' + PartPrefix, QFile::encodeName(path) + '\n',
                          OwnerFile::Replace::Allowed);
}

} // namespace RememberedDiary
