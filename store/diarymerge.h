// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QString>
#include <QStringList>

class Diary;

// Merges what another copy of the diary holds (a sync service's conflict
// copy, say) into this one, day by day, by the days' change records
// (ChangeRecord). A day's version descends from the other copy's when it
// started from it (its record's `agreed` is the other's text), or when one
// machine wrote both, this one later, from the same start. Per day:
//
// - the same text in both: nothing;
// - one copy's version descends from the other's: it is taken (a text, or
//   the day's deletion);
// - both changed, both with a text: both are kept, the later text first and
//   the other below a marked line naming the machine and the time it was
//   written (see marker); listed as kept both;
// - both changed, one deleted the day: a text changed since the copies
//   agreed is kept (listed); a day new on one side stays deleted only when
//   the other copy deleted it after that side wrote it.
//
// A day an older release changed (its text does not match its record) counts
// as changed at the file's modification time, by a machine not known. Only
// the first row of a date is its day; later rows of a date are left alone.
// The other copy is read only. Its texts are opened with its key and sealed
// anew under ours; a copy whose texts are sealed is not merged into a diary
// kept in the clear (OperationRefused). Every merged day's record says
// afterwards that the copies agreed on what the other copy holds.
namespace DiaryMerge {

struct Report
{
    QStringList added;   // days only the other copy had
    QStringList updated; // days the other copy changed
    QStringList deleted; // days the other copy deleted
    QStringList keptBoth;
    QStringList keptOverDeletion; // changed on one side, deleted on the other: the text kept
    bool changesAnything() const
    {
        return !added.isEmpty() || !updated.isEmpty() || !deleted.isEmpty() || !keptBoth.isEmpty()
            || !keptOverDeletion.isEmpty();
    }
};

// Tombstones of deleted days are kept this long at least.
constexpr qint64 TombstoneDays = 400;

// Merges `theirs` into `ours` in one transaction on `ours`: after any
// failure `ours` is as it was. `dryRun` works it out and writes nothing.
// The keys are the diaries' data keys, nullptr for a diary kept in the
// clear. Throws StoreError.
Report merge(Diary &ours, const DataKey *ourKey, Diary &theirs, const DataKey *theirKey, bool dryRun);

// Puts back into `ours` what this machine wrote and the file lacks, from
// `kept`: a diary of its own changes (JournalReplay), sealed under the same
// key, holding only the days to look at. The rules are merge()'s, with the
// file standing for the copy the other machines have: a day the file holds
// or changed since is left alone; one taken back gets the record this
// machine wrote; one both changed is kept twice, agreeing on the file's
// text. `dryRun`: worked out, nothing written. Throws StoreError (a kept
// text that does not open with `key`: EntryDamaged).
Report bringBack(Diary &ours, const DataKey *key, Diary &kept, bool dryRun);

// The line between the two texts of a day both copies changed: it names the
// machine that wrote the text below it (MachineId::shortName; 0: an older
// release) and when (UTC milliseconds, shown in local time).
QString marker(quint64 machine, qint64 written);

} // namespace DiaryMerge
