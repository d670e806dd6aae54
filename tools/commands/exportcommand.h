// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// `mossvale-admin export`: every entry, in date order, as one markdown file,
// one JSON file, a folder of one text file per day, or a printable book (PDF
// or HTML). Results go to standard output or to `out`; returns the exit
// status.
struct ExportOptions
{
    QString database;
    QString format;     // "markdown", "text", "json", "pdf" or "html"
    QString out;        // empty: standard output (not for "text")
    bool force = false; // an existing file (never the diary) may be replaced
    // The days exported, either end open when invalid.
    QDate from;
    QDate to;
};

int runExport(const ExportOptions &options);

class AdminCli;
// `mossvale-admin export` on the command line.
void addExportCommand(AdminCli &cli);
