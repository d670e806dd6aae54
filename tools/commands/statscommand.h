// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// `mossvale-admin stats`: entries, first and last day, the longest and the
// current run of consecutive days, entries per year and the diary's length;
// with `heatmap`, the last year drawn as a PNG calendar grid.
struct StatsOptions
{
    QString database;
    QString heatmap;    // empty: no picture
    QDate today;        // the day the current run and the heatmap end with
    bool force = false; // an existing picture file (never the diary) may be replaced
};

int runStats(const StatsOptions &options);

class AdminCli;
// `mossvale-admin stats` on the command line.
void addStatsCommand(AdminCli &cli);
