#include "app/windowflow.h"
#include "forms/windowlook.h"
#include "store/storetext.h"

#include <QApplication>
#include <sys/prctl.h>

int main(int argc, char *argv[])
{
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
    flow.start();
    return app.exec();
}
