// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowflow.h"
#include "forms/windowlook.h"
#include "shell/appinfo.h"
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
                std::printf("用法: mossvale [--version | --help] [日记文件]\n"
                            "先打开日记的密码窗口, 密码对了再打开日记本身。\n"
                            "日记是命令行上给出的文件; 没有给出时是程序旁边的 data.sql (便携版),\n"
                            "否则是上次在窗口中打开的日记 (只要它还在), 再否则是\n"
                            "~/.local/share/Mossvale 里的 data.sql; mossvale-admin 在命令行里管理日记。\n"
                            "详见 mossvale(1)。\n");
            else
                std::printf("Usage: mossvale [--version | --help] [DIARY-FILE]\n"
                            "Opens the password window of the diary, then the diary itself.\n"
                            "The diary is the file given; without one, data.sql beside a portable copy of\n"
                            "the program, else the diary last opened in the window while it is there, else\n"
                            "data.sql in ~/.local/share/Mossvale; mossvale-admin looks after it from the\n"
                            "command line. See mossvale(1).\n");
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
    // What is left once Qt has taken its own options: at most one diary file.
    const QStringList files = app.arguments().mid(1);
    if (files.size() > 1 || (!files.isEmpty() && files.first().startsWith(u'-'))) {
        std::fprintf(stderr, "mossvale: %s\n",
                     qPrintable(StoreText::chineseWanted()
                                    ? QStringLiteral("最多给出一个日记文件; 见 mossvale --help")
                                    : QStringLiteral("at most one diary file; see mossvale --help")));
        return 2;
    }
    if (!files.isEmpty())
        App::chooseDiary(files.first());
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
