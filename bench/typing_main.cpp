// SPDX-License-Identifier: GPL-3.0-or-later
// Mossvale's main window on the diary in FOLDER, opened with the password on
// the first line of standard input, for the typing benchmark: with drafts
// written after every key press ("on": no pause at all, the most a draft can
// cost while typing), or with drafts off. The cursor does not blink, so that
// only a glyph changes the text area.
//
//   mossvale-typing FOLDER on|off
#include "forms/draftkeeper.h"
#include "forms/form1.h"
#include "forms/windowlook.h"
#include "shell/appinfo.h"
#include "store/diary.h"
#include "store/password.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mossvale-typing FOLDER on|off\n");
        return 2;
    }
    app.setApplicationName(QStringLiteral("Mossvale"));
    app.setFont(defaultFont());
    app.setCursorFlashTime(0);
    App::setFolderForTesting(QString::fromLocal8Bit(argv[1]));

    std::string password;
    std::getline(std::cin, password);
    Password::Check check
        = Password::check(Diary::inspect(App::databasePath()).passwordRow()->stored, QString::fromStdString(password));
    if (!check.matched) {
        std::fprintf(stderr, "wrong password\n");
        return 1;
    }

    Form1 form;
    form.receiveKey(std::move(check.key));
    form.Form_Load();
    if (std::strcmp(argv[2], "on") == 0)
        form.drafts().setPauseMs(0);
    else
        form.drafts().setEnabled(false);
    centerOnScreen(&form);
    form.show();
    form.Text1->setFocus();
    return app.exec();
}
