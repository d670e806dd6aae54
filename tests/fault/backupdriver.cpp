// SPDX-License-Identifier: GPL-3.0-or-later
// Makes one backup of a diary as the program does, for the kill -9 test:
// prints "ready" once the diary is open, then the backup's path once it is
// made.
//
//   backupdriver DATA.SQL FOLDER
#include "store/diary.h"
#include "store/diarybackup.h"
#include "store/storeerror.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: backupdriver DATA.SQL FOLDER\n");
        return 2;
    }
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        Diary diary = Diary::open(path);
        std::printf("ready\n");
        std::fflush(stdout);
        const DiaryBackup::Made made = DiaryBackup::make(diary, path, QString::fromLocal8Bit(argv[2]));
        std::printf("%s\n", qPrintable(made.path));
        return 0;
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%d %s\n", error.number(), qPrintable(error.description()));
        return 1;
    }
}
