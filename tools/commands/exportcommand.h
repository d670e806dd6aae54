// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// `mossvale-admin export`: every entry, in date order, as one markdown file,
// one JSON file or a folder of one text file per day. Results go to standard
// output or to `out`; returns the exit status.
struct ExportOptions
{
    QString database;
    QString format;     // "markdown", "text" or "json"
    QString out;        // empty: standard output (not for "text")
    bool force = false; // an existing file (never the diary) may be replaced
};

int runExport(const ExportOptions &options);

class AdminCli;
// `mossvale-admin export` on the command line.
void addExportCommand(AdminCli &cli);
