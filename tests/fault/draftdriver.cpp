// SPDX-License-Identifier: GPL-3.0-or-later
// Writes drafts as the windows do, through the draft keeper and its writer
// thread, for the kill -9 test: each draft is numbered, and its number printed
// once the keeper has written it. The diary's password comes as the first
// line of standard input; "ready" is printed once it has opened the diary.
//
//   draftdriver DATA.SQL FIRST   writes drafts numbered from FIRST on
#include "forms/draftkeeper.h"
#include "store/diary.h"
#include "store/password.h"
#include "store/storeerror.h"
#include "tests/fault/killentries.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: draftdriver DATA.SQL FIRST\n");
        return 2;
    }
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        std::string line;
        std::getline(std::cin, line);
        const Password::Check check
            = Password::check(Diary::inspect(path).passwordRow()->stored, QString::fromStdString(line));
        if (!check.matched) {
            std::fprintf(stderr, "wrong password\n");
            return 1;
        }
        DraftKeeper keeper;
        keeper.setDiary(path);
        keeper.useKey(check.key ? &*check.key : nullptr);
        keeper.bindTo([binding = Diary::inspect(path).draftBinding()] { return binding; });
        std::printf("ready\n");
        std::fflush(stdout);
        for (int number = std::atoi(argv[2]);; ++number) {
            keeper.hold({DraftFile::Draft{DraftFile::Place::NewEntryWindow, KillEntries::dayOf(number),
                                          KillEntries::textOf(number), QDateTime::currentDateTimeUtc()}});
            std::printf("%d\n", number);
            std::fflush(stdout);
        }
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%d %s\n", error.number(), qPrintable(error.description()));
        return 1;
    }
}
