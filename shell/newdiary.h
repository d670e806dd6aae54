// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/diarylocation.h"

#include <QString>

// The first run: no diary is found, and the program offers to make one.
namespace NewDiary {

// Said before the password is chosen: nobody can open the diary without it.
inline const QString FirstPasswordPrompt
    = QStringLiteral("请输入新日记的密码\n\n请记住这个密码: 忘了它, 就再也打不开这本日记了. "
                     "密码没有办法找回, 也没有办法重设.");
inline const QString SecondPasswordPrompt = QStringLiteral("请再输入一次密码");
inline const QString EmptyPasswordMessage = QStringLiteral("密码不能为空, 日记没有创建.");
inline const QString MismatchMessage = QStringLiteral("两次输入的密码不一样, 日记没有创建.");
// The title of the folder dialog behind 选择文件夹….
inline const QString FolderTitle = QStringLiteral("选择放日记的文件夹");

// Tells the places looked at (see missingDiaryMessage) and offers to create
// the diary at `path` in a box with 创建, 选择文件夹… and 取消. 选择文件夹… asks
// for a folder (a synced one, say) and puts the diary there, as data.sql;
// when that folder holds a data.sql already, the diary found there is the
// one to open, and nothing is made; a cancelled folder dialog brings the
// offer back. Creating asks for the password twice in masked input boxes; an
// empty or a mismatched answer is refused with a message, nothing is
// created, and the offer comes again. The diary is made as
// `mossvale-admin init` makes it (DiaryLocation::createNew).
// The diary to open once it is made or found; empty when the user cancelled
// or the making failed (told as a run-time error): then nothing was created.
QString offer(const DiaryLocation::Places &places, const QString &path);

} // namespace NewDiary
