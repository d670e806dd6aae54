// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowflow.h"
#include "forms/windowlook.h"
#include "store/storetext.h"
#include "version.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>

namespace {

// --version and --help answer on standard output and end the program before
// any window, so they work without a display. Every other argument is Qt's.
bool answeredOnTheCommandLine(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("mossvale %s\n", MOSSVALE_VERSION);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // In the user's language, as mossvale-admin answers.
            if (StoreText::chineseWanted())
                std::printf("用法: mossvale [--version | --help]\n"
                            "先打开日记的密码窗口, 密码对了再打开日记本身。\n"
                            "日记是 ~/.local/share/Mossvale 里的 data.sql (便携版在程序旁边);\n"
                            "mossvale-admin 在命令行里管理日记。\n"
                            "详见 mossvale(1)。\n");
            else
                std::printf("Usage: mossvale [--version | --help]\n"
                            "Opens the password window of the diary, then the diary itself.\n"
                            "The diary is data.sql in ~/.local/share/Mossvale (or beside a portable copy\n"
                            "of the program); mossvale-admin looks after it from the command line.\n"
                            "See mossvale(1).\n");
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answeredOnTheCommandLine(argc, argv))
        return 0;

    // A diary's key lives in this process once its password is given (in the
    // main window, wiped as the window flow ends): no core dump and no other
    // process of the user may read it.
    prctl(PR_SET_DUMPABLE, 0);

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Mossvale"));
    // The windows speak Chinese, the store's descriptions in their messages too.
    StoreText::installChinese();
    // The window flow decides when the program ends: between the password
    // window and the main window no window is shown for a moment.
    app.setQuitOnLastWindowClosed(false);
    app.setFont(defaultFont());

    WindowFlow flow;
    if (!flow.start())
        return 0; // the diary is open in another copy, which goes on
    return app.exec();
}
