// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/diaryfile.h"

#include <QString>

// Where the diary lives, for the windows and for mossvale-admin alike, when
// no file is named on their command lines.
//
// A data.sql beside the program is a portable copy and always wins: the
// program and its diary travel together (and a diary kept there by earlier
// versions stays where it is). Next comes the diary the window opened last
// (RememberedDiary), while anything is at its path: one the user named or
// chose a folder for. Otherwise the diary is the user's own, in the user's
// data folder: $XDG_DATA_HOME/Mossvale/data.sql, which is
// ~/.local/share/Mossvale/data.sql unless XDG_DATA_HOME says otherwise (the
// data folder of an application named Mossvale with no organisation).
//
// A program installed in a system folder (/usr/bin and the like) is no
// portable copy: it looks only at the remembered diary and in the user's
// data folder.
namespace DiaryLocation {

struct Places
{
    QString portable;   // data.sql in the program's folder; empty for an installed program
    QString user;       // data.sql in the user's data folder
    QString remembered; // the diary the window opened last; empty when none is remembered
};

// Whether `programFolder` is a system folder of programs: /usr/bin,
// /usr/local/bin, /bin, /usr/games, /usr/local/games or the bin folder of the
// prefix this build was configured to install into, by its name or by the
// folder its links lead to.
bool isInstalledIn(const QString &programFolder);

// The places a diary is looked for, for a program in `programFolder`: the
// user's data folder, the remembered diary, and beside the program unless it
// is installed.
Places placesFor(const QString &programFolder);

// The diary's file in `folder`: data.sql there.
QString inFolder(const QString &folder);

// Where the diary to use was found.
enum class Source { Portable, Remembered, User };

struct Choice
{
    QString path;
    Source source = Source::User;
    // The remembered diary when it was passed over because nothing is at its
    // path (a drive not plugged in, a folder moved); otherwise empty.
    QString passedOver;
};

// The diary to use: the portable copy when anything is there by that name
// (even something that is no diary, so that it is told rather than passed
// over); else the remembered diary on the same terms; otherwise the user's,
// which need not exist yet. A remembered diary that is not there counts as
// none.
Choice choose(const Places &places);

// The window opened the diary at `path` with its password: it is the one
// remembered from now on (RememberedDiary::write). Not the portable copy,
// which is found beside the program anyway: its path would only lead a copy
// installed elsewhere to a diary that travels. Throws StoreError.
void rememberOpened(const Places &places, const QString &path);

// Makes a new sealed diary at `path` that `password` opens, as
// `mossvale-admin init` does: a missing folder is made (0700, the owner's
// alone), the file is the owner's alone (0600), and an existing file is never
// replaced. A journal left at the path is moved aside first; the moves are
// returned (see DiaryFile::moveAsideJournals). Throws StoreError naming the path.
QList<DiaryFile::MovedAside> createNew(const QString &path, const QString &password);

// Makes `folder` if it is missing, the owner's alone (0700); the folders
// above it are made as any program makes them. An existing folder is left as
// it is. Throws StoreError naming the folder.
void makeOwnFolder(const QString &folder);

} // namespace DiaryLocation
