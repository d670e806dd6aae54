// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// `mossvale-admin verify`: SQLite's integrity check, the tables and fields
// the program needs, the password row and counts of rows the windows cannot
// show. Exits non-zero when the diary cannot be used as it is.
// `openTexts`: a sealed diary's password is asked for and every text opened.
int runVerify(const QString &databasePath, bool openTexts = true);

class AdminCli;
// `mossvale-admin verify` on the command line.
void addVerifyCommand(AdminCli &cli);
