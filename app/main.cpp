#include "diarykeys.h"
#include "windowflow.h"
#include "windowlook.h"

#include <QApplication>
#include <sys/prctl.h>

int main(int argc, char *argv[])
{
    // A diary's key lives in this process once its password is given: no
    // core dump and no other process of the user may read it.
    prctl(PR_SET_DUMPABLE, 0);

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Mossvale"));
    // The window flow decides when the program ends: between the password
    // window and the main window no window is shown for a moment.
    app.setQuitOnLastWindowClosed(false);
    app.setFont(defaultFont());

    WindowFlow flow;
    if (!flow.start())
        return 0; // the diary is open in another copy, which goes on
    const int status = app.exec();
    DiaryKeys::forgetAll();
    return status;
}
