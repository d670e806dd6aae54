// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// `mossvale-admin restore BACKUP`: checks the backup as `verify` would, keeps
// the current diary as data.sql.bak-<UTC time> (a name of its own each time),
// then puts a copy of the backup in its place by an atomic rename. The diary is never half old, half restored.
struct RestoreOptions
{
    QString database;
    QString backup;
    // Put a backup whose texts are in the clear over a diary that is
    // encrypted (refused without it: the diary would be readable again
    // without its password).
    bool force = false;
};

int runRestore(const RestoreOptions &options);

class AdminCli;
// `mossvale-admin restore` on the command line.
void addRestoreCommand(AdminCli &cli);
