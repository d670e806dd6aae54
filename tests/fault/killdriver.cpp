// SPDX-License-Identifier: GPL-3.0-or-later
// Changes a diary through the record sources the windows use, for the kill -9
// test, and prints what it has done once the store has returned: from then on
// the change must survive anything, kill -9 included. The diary's password
// comes as the first line of standard input; "ready" is printed once the
// password has opened the diary.
//
//   killdriver DATA.SQL entries FIRST   adds entries numbered from FIRST on,
//                                       printing each number
//   killdriver DATA.SQL password        changes the password to the second
//                                       line of standard input, then prints
//                                       "changed"
//   killdriver DATA.SQL encrypt         seals a diary kept in the clear, as
//                                       the password window does, then
//                                       prints "encrypted"
#include "store/datacontrol.h"
#include "store/diaryformat.h"
#include "tests/fault/killentries.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

QString lineOfInput()
{
    std::string line;
    std::getline(std::cin, line);
    return QString::fromStdString(line);
}

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: killdriver DATA.SQL entries FIRST | killdriver DATA.SQL password\n");
        return 2;
    }
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        DataControl admin;
        admin.setDatabaseName(path);
        admin.setRecordSource(DiaryFormat::passwordQuery());
        admin.Refresh();
        // The key the password opens, lent to the record sources as the
        // main window lends them its own.
        const QString password = lineOfInput();
        Password::Check check = admin.Recordset().checkPassword(password);
        if (!check.matched) {
            std::fprintf(stderr, "wrong password\n");
            return 1;
        }
        admin.useKey(check.key ? &*check.key : nullptr);
        say("ready");

        if (std::strcmp(argv[2], "encrypt") == 0) {
            admin.Recordset().encryptDiary(password);
            say("encrypted");
            return 0;
        }
        if (std::strcmp(argv[2], "password") == 0) {
            admin.Recordset().setPassword(lineOfInput());
            say("changed");
            return 0;
        }

        DataControl data;
        data.useKey(check.key ? &*check.key : nullptr);
        data.setDatabaseName(path);
        data.setRecordSource(DiaryFormat::entriesQuery());
        data.Refresh();
        OpenResult &diary = data.Recordset();
        for (int number = std::atoi(argv[3]);; ++number) {
            diary.AddNew();
            diary.Fields(QLatin1String(DiaryFormat::TextField)).setValue(KillEntries::textOf(number));
            diary.Fields(QLatin1String(DiaryFormat::DateField)).setValue(KillEntries::dayOf(number).startOfDay());
            diary.Update();
            std::printf("%d\n", number);
            std::fflush(stdout);
        }
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%d %s\n", error.number(), qPrintable(error.description()));
        return 1;
    }
}
