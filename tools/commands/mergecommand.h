// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// `mossvale-admin merge OTHER`: merges another copy of the diary (a sync
// service's conflict copy) into the diary, day by day (DiaryMerge), in one
// transaction, and reports the days it added, updated, deleted and kept both
// texts of. The other copy is only read; afterwards it goes into the diary's
// backups folder.
struct MergeOptions
{
    QString database;
    QString other;
    bool dryRun = false;
};

int runMerge(const MergeOptions &options);

class AdminCli;
// `mossvale-admin merge` on the command line.
void addMergeCommand(AdminCli &cli);
