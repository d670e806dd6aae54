// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// `mossvale-admin encrypt`: turns a diary whose texts are in the clear into a
// sealed one under its own password. A new file is built beside the diary,
// checked, synced and renamed over it, so that no page of the result holds a
// text in the clear. In a diary that is sealed already, texts another program
// stored in the clear are sealed in place.
int runEncrypt(const QString &databasePath);

class AdminCli;
// `mossvale-admin encrypt` on the command line.
void addEncryptCommand(AdminCli &cli);
