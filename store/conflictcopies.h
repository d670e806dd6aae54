// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Copies of the diary that a sync service set aside beside it when two
// machines changed it between syncs, found by the names the services give
// them, for the diary data.sql:
//
//   data.sync-conflict-20261214-101010-ABCDEFG.sql      (Syncthing)
//   data (conflicted copy 2026-12-14 101010).sql        (Nextcloud, ownCloud)
//   data (Li Lei's conflicted copy 2026-12-14).sql      (Dropbox)
//
// Only what lies in the diary's own folder; only names, nothing is opened:
// what a copy holds is for DiaryMerge to say.
namespace ConflictCopies {

struct Copy
{
    QString path;
    QDateTime written; // the file's last change, UTC
};

// The conflict copies of the diary at `diaryPath`, oldest first.
QList<Copy> beside(const QString &diaryPath);

// Whether `fileName` names a conflict copy of a diary whose file is named
// `diaryFileName`.
bool isCopyOf(const QString &fileName, const QString &diaryFileName);

} // namespace ConflictCopies
