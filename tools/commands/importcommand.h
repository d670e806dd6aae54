// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/otherdiary.h"

#include <QString>
#include <optional>

// `mossvale-admin import SOURCE`: adds the entries of an export (or of a
// folder of day files, or of another program's diary) to the diary, one
// entry per day, in one transaction.
enum class ConflictPolicy { Skip, Replace, Append };

struct ImportOptions
{
    QString database;
    QString source;
    std::optional<OtherDiary> from; // empty: an export or a folder of day files
    ConflictPolicy onConflict = ConflictPolicy::Skip;
    bool dryRun = false;
};

int runImport(const ImportOptions &options);

class AdminCli;
// `mossvale-admin import` on the command line.
void addImportCommand(AdminCli &cli);
