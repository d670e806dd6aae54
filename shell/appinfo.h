// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/diarylocation.h"

#include <QDate>
#include <QString>
#include <functional>

// The folder that holds the program file, and the name the program goes by.
namespace App {

inline const QString Title = QStringLiteral("Mossvale");

QString folder();
// The places the diary is looked for: beside the program (a portable copy,
// unless the program is installed in a system folder), the diary the window
// opened last, and the user's data folder (see DiaryLocation).
DiaryLocation::Places diaryPlaces();
// The diary the windows open: the one named on the command line (or chosen
// at the first run), else the one the places give (DiaryLocation::choose).
QString databasePath();
// The diary named on the command line (`mossvale PATH`), or found or made in
// the folder the user chose, kept as a full path; empty: the places above again.
void chooseDiary(const QString &path);
// Whether a diary was named or chosen (chooseDiary), so that the places had
// no say.
bool diaryChosen();

// Today's date from the system clock.
QDate today();

// Tests run the windows against a diary in a folder of their own. The user's
// data folder follows XDG_DATA_HOME, which tests point at a folder of theirs.
void setFolderForTesting(const QString &folder);
// Tests turn the clock: `clock` answers every reading of today's date
// (empty: the system clock again).
void setClockForTesting(std::function<QDate()> clock);

} // namespace App
