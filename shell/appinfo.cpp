// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/appinfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace App {

// Keeps process-wide choices in function-local statics: a folder override, a chosen diary path and
// a test clock. Each reader uses its override when set, else the program folder, the diary places
// or the system date.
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

static QString &chosenDiary()
{
    static QString path;
    return path;
}

QString databasePath()
{
    if (!chosenDiary().isEmpty())
        return chosenDiary();
    return DiaryLocation::choose(diaryPlaces()).path;
}

bool diaryChosen()
{
    return !chosenDiary().isEmpty();
}

void chooseDiary(const QString &path)
{
    // An empty path clears the choice, so databasePath asks the places again; any other path is
    // made absolute now, so a later change of working directory does not move it.
    chosenDiary() = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

void setFolderForTesting(const QString &folder)
{
    folderOverride() = folder;
}

static std::function<QDate()> &clockOverride()
{
    static std::function<QDate()> clock;
    return clock;
}

QDate today()
{
    return clockOverride() ? clockOverride()() : QDate::currentDate();
}

void setClockForTesting(std::function<QDate()> clock)
{
    clockOverride() = std::move(clock);
}

} // namespace App
