// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// `mossvale-admin init`: creates a new diary holding the hash of a first
// password, making its folder when needed (see DiaryLocation::createNew).
// Returns the process exit code; messages go to standard error.
int runInit(const QString &databasePath);

class AdminCli;
// `mossvale-admin init` on the command line.
void addInitCommand(AdminCli &cli);
