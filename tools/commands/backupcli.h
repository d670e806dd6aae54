// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class AdminCli;

// `mossvale-admin backup` on the command line; the work is runBackup's.
void addBackupCommand(AdminCli &cli);
