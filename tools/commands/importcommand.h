#pragma once

#include <QString>

// `mossvale-admin import SOURCE`: adds the entries of an export (or of a
// folder of day files) to the diary, one entry per day, in one transaction.
enum class ConflictPolicy { Skip, Replace, Append };

struct ImportOptions
{
    QString database;
    QString source;
    ConflictPolicy onConflict = ConflictPolicy::Skip;
    bool dryRun = false;
};

int runImport(const ImportOptions &options);

class AdminCli;
// `mossvale-admin import` on the command line.
void addImportCommand(AdminCli &cli);
