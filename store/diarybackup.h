// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <stop_token>

class Diary;

// Backups of the diary, for `mossvale-admin backup` and for the backups the
// program makes itself. A backup is a copy through SQLite's online backup, so
// it is consistent while the windows write; it is written under a temporary
// name, checked with SQLite's integrity check, and only then given its name.
// It is a copy of the pages: a sealed diary's backup stays sealed, and opens
// with the password the diary had when the backup was made.
//
// Names: <the diary file's base name>-<its identity>-<UTC time>.sql, as
// data-1a2b3c4d-20261213T083000Z.sql, with -2, -3 ... for more in one second.
// The time is UTC, so that a change of time zone never reorders backups; the
// identity (DiaryFormat::identity, 8 hex digits) keeps apart the backups of
// two diaries in one folder, whatever their file names. A diary that has none
// and cannot be given one (it cannot be written) is named by a digest of its
// path instead. Pruning removes only the diary's own backups, oldest first by
// the time in the name; a name of any other shape (those of earlier versions,
// data-2026-12-13-083000.sql, too) is never removed. A copy in progress is
// named ".<name>.part-<process id>": hidden and no .sql, so that nothing takes
// it for a backup when its process dies; a later backup of the same diary
// removes it once that process is gone.
namespace DiaryBackup {

constexpr int DefaultKeep = 30;

// "backups" beside the diary.
QString defaultFolder(const QString &diaryPath);

struct Backup
{
    QString path;
    QDateTime made; // UTC
    int number = 1; // the -2, -3 ... of backups made in one second
};

// The backups of the diary open as `diary` in `folder`, newest first. Reads
// only. Throws StoreError.
QList<Backup> backupsOf(Diary &diary, const QString &diaryPath, const QString &folder);

struct Made
{
    QString path;
    QStringList removed;    // older backups pruned
    QStringList notRemoved; // older backups that could not be removed
};

// Makes a backup of the diary open as `diary` (at `diaryPath`) in `folder`
// and keeps the `keep` newest of its backups, the new one always among them.
// A diary without an identity is given one first, when it can be written. A
// missing folder is made, the owner's alone (0700); an existing folder's mode
// is never changed. The backup is its owner's alone (0600) from its first
// byte. A writer committing is waited for as the windows wait. A stop asked
// for on `stop` ends a backup under way soon. Every failure, a stop too,
// leaves no copy behind and throws StoreError.
Made make(Diary &diary, const QString &diaryPath, const QString &folder, int keep = DefaultKeep,
          std::stop_token stop = {});

// Puts `file` (a copy of the diary that is done with, as a merged conflict
// copy) into the backup folder `folder`, made the owner's alone when it is
// missing, under its own name (-2, -3 ... when that is taken), never
// replacing a file; returns its new path. It is moved, never copied, so
// it must lie on the folder's file system. Throws StoreError.
QString setAside(const QString &file, const QString &folder);

} // namespace DiaryBackup
