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
//   killdriver DATA.SQL window-password changes the password as the main
//                                       window does, by a click on its
//                                       password label, the boxes answered
//                                       with the two lines (the new password
//                                       twice); prints "changed" once the
//                                       click's handler has returned
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "shell/appinfo.h"
#include "store/datacontrol.h"
#include "store/diaryformat.h"
#include "tests/fault/killentries.h"
#include "tests/testsupport.h"

#include <QApplication>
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

// The password change through the main window itself: its handler, its
// checks and its work off the window's thread, as a click runs them.
int changeAsTheWindowDoes(int argc, char *argv[], const QString &path, const QString &password,
                          std::optional<DataKey> key)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    App::chooseDiary(path);
    const QString newPassword = lineOfInput();
    ScriptedBoxes boxes;
    boxes.answers = {password, newPassword, newPassword};
    bool changed = false;
    {
        Form1 form;
        // Drafts go to the machine's state folder, which is not the test's.
        form.drafts().setEnabled(false);
        QObject::connect(&form, &Form1::passwordChanged, [&changed] { changed = true; });
        form.receiveKey(std::move(key));
        form.Form_Load();
        form.show();
        say("ready");
        form.Label5->activate();
        if (changed)
            say("changed");
    }
    if (changed)
        return 0;
    // What the window said instead.
    for (const QString &message : std::as_const(boxes.messages))
        std::fprintf(stderr, "message: %s\n", qPrintable(message));
    for (const auto &[number, description] : std::as_const(boxes.errors))
        std::fprintf(stderr, "error %d: %s\n", number, qPrintable(description));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: killdriver DATA.SQL entries FIRST | password | encrypt | window-password\n");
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
        if (std::strcmp(argv[2], "window-password") == 0)
            return changeAsTheWindowDoes(argc, argv, path, password, std::move(check.key));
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
