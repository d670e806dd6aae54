#include "appinfo.h"

#include <QCoreApplication>

namespace App {

static QString &folderOverride()
{
    static QString folder;
    return folder;
}

QString folder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

QString databasePath()
{
    return folder() + QStringLiteral("/data.sql");
}

void setFolderForTesting(const QString &folder)
{
    folderOverride() = folder;
}

} // namespace App
