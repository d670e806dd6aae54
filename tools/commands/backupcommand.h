#pragma once

#include <QString>

// `mossvale-admin backup`: a consistent copy of the diary through SQLite's
// online backup, so it is safe while the diary window is open. The copy is
// named after the diary and the date and time, checked with SQLite's integrity
// check, and only the `keep` newest copies in the folder are kept.
struct BackupOptions
{
    QString database;
    QString folder; // empty: "backups" beside the diary
    int keep = 30;
};

int runBackup(const BackupOptions &options);
