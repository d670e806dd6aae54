// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/diarybackup.h"

#include <QString>

// `mossvale-admin backup`: a backup of the diary as DiaryBackup makes it,
// safe while the diary window is open; only the `keep` newest of the diary's
// backups in the folder are kept.
struct BackupOptions
{
    QString database;
    QString folder; // empty: "backups" beside the diary
    int keep = DiaryBackup::DefaultKeep;
};

int runBackup(const BackupOptions &options);
