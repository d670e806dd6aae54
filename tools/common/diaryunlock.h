// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"
#include "store/diary.h"

#include <QString>
#include <QVariant>
#include <optional>

// A diary opened for its texts: the diary, and the data key when the texts
// are sealed. The password of a sealed diary is asked for at a hidden prompt
// on a terminal, else read as the first line of standard input: never from
// an argument or the environment.
struct UnlockedDiary
{
    Diary diary;
    std::optional<DataKey> key;
    const DataKey *keyOrNull() const { return key ? &*key : nullptr; }
};

// Opens the diary as the program does, and puts back what this machine wrote
// and the file lacks (bringBackOwnChanges), unless a diary window has it
// open (the window does it then). A wrong or missing password
// throws StoreError (WrongPassword) before anything is read or written.
UnlockedDiary openForTexts(const QString &path);

// Puts back what this machine wrote and the diary file lacks, when a sync
// service put another machine's file in its place (JournalReplay), and says
// which days on standard error. A failure is said there too; the command
// goes on with the diary as it is.
void bringBackOwnChanges(Diary &diary, const DataKey *key);

// The key of the sealed diary whose password row holds `stored`, asked for as
// above; nothing for a diary whose texts are in the clear.
std::optional<DataKey> unlockTexts(const QVariant &stored);
