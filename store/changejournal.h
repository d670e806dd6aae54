// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/changerecord.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

class Diary;

// What this machine changed in a diary, kept in its own state folder
// (MachineState, `<diary>-<digest>.journal`, 0600) and never beside the
// diary: when a sync service puts another machine's copy in place of this
// machine's file without keeping this one as a conflict copy, the changes
// the copy lacks are still here, and go back in (JournalReplay).
//
// Each committed change adds, for every day it changed, what the day holds
// then: its first row's stored value as the file keeps it (sealed under the
// diary's key, or in the clear in a diary kept so) and its change record,
// with the diary's identity and the file it went into (FileId).
// Adding costs one append, without a sync of its own: the diary's own commit
// has made the change durable, and a kill leaves what was appended. An item
// is framed and carries a checksum, so that a cut-short item is passed over
// and those after it still read.
namespace ChangeJournal {

// Which file is at the diary's path: its device, its inode, and when it was
// made, so that a later file given a freed inode again is told apart. The
// file a change went into holds it: a file put in its place may not.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 born = 0; // nanoseconds; 0 where the file system does not say
    bool operator==(const FileId &) const = default;
};
FileId fileOf(const QString &diaryPath);

struct Item
{
    enum class Stored : quint8 { NoRow = 0, Null = 1, Text = 2, Sealed = 3 };
    quint32 identity = 0;
    FileId file;
    qint64 kept = 0; // when it was added, UTC milliseconds
    QByteArray day;  // the stored date
    Stored stored = Stored::NoRow;
    QByteArray value;
    ChangeRecord::Record record;
};

// Items are kept this long at most, in the file they went into.
constexpr qint64 KeptDays = 30;

// The journal of the diary at `diaryPath`.
QString pathFor(const QString &diaryPath);

// What `days` hold now in `diary`, read inside the change that is about to
// commit. Never throws: a day that cannot be read is left out (the journal
// is a second safety, and never fails a save).
QList<Item> itemsOf(Diary &diary, const QSet<QByteArray> &days);

// Appends `items` to the journal of the diary at `diaryPath`, making the
// state folder if needed. Never throws: the change they describe has
// committed; a journal that cannot be written is passed over.
void append(const QString &diaryPath, const QList<Item> &items);

// Every whole item of the journal, oldest first; none when there is no
// journal. Throws StoreError (FileFailed) when it cannot be read.
QList<Item> read(const QString &diaryPath);

// Writes `items` as the whole journal, in place of the one there (none:
// removes it). Throws StoreError.
void rewrite(const QString &diaryPath, const QList<Item> &items);

// Removes the journal: after a restore, an encryption or a password change
// every text is sealed anew or the diary went back on purpose, and what it
// kept must not come back. Best effort.
void forget(const QString &diaryPath);

} // namespace ChangeJournal
