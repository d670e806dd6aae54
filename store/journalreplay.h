// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"
#include "store/diarymerge.h"

class Diary;

// Puts back what this machine wrote (ChangeJournal) when the diary file at
// the path lacks it: a sync service put another machine's copy in its place
// and kept no conflict copy. The windows ask after the right password and
// whenever they follow a replaced file; the companion tool before a command
// that reads the texts.
namespace JournalReplay {

// Looks at the journal of `diary` against the file: what the file lacks goes
// back in one change, by the merge's rules (DiaryMerge::bringBack), and is
// reported; nothing when the file holds everything or the journal is empty.
// A read-only file is only looked at. Afterwards the journal keeps only what
// a later replacement could still take away: each day's last item, when it
// went into this very file, for ChangeJournal::KeptDays. Throws StoreError:
// the journal cannot be read (FileFailed), or its texts do not open with
// `key` (EntryDamaged: the file's password and key changed elsewhere); the
// journal is then kept as it is.
DiaryMerge::Report bringBack(Diary &diary, const DataKey *key);

} // namespace JournalReplay
