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

DiaryLocation::Places diaryPlaces()
{
    return DiaryLocation::placesFor(folder());
}

QString databasePath()
{
    return DiaryLocation::chosen(diaryPlaces());
}

void setFolderForTesting(const QString &folder)
{
    folderOverride() = folder;
}

} // namespace App
