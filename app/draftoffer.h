// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/textarea.h"
#include "store/draftfile.h"

#include <QString>

class Form1;

// After the right password, with the main window shown: text that an earlier
// run typed and never saved (the program was killed, the session ended, the
// power went) is offered back, draft by draft, with 恢复 (the default) and
// 放弃, the word every window uses for throwing typed text away.
namespace DraftOffer {

inline const QString RestoreButton = QStringLiteral("恢复");
using ::DiscardButton; // the text area's own word
// Said in the question of a draft typed before the diary's latest save.
inline const QString SavedSinceLine
    = QStringLiteral("写下它以后, 日记又保存过 (也许是在另一台电脑上), 恢复后请先对照再保存。\n");

// Which window the draft belongs to, the day it was typed for and its length.
QString question(const DraftFile::Draft &draft);

// Asks about every draft of the main window's diary (this machine's, or
// where it has none, the one the release before left beside the diary);
// those put back go into the window they came from (the new entry window
// opens with its own), those thrown away leave the file. A draft that does
// not open is told and left (one beside the diary in the state folder).
void offer(Form1 &form1);

} // namespace DraftOffer
