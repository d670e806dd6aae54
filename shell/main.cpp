#include "windowflow.h"
#include "windowlook.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Mossvale"));
    // The window flow decides when the program ends: between the password
    // window and the main window no window is shown for a moment.
    app.setQuitOnLastWindowClosed(false);
    app.setFont(defaultFont());

    WindowFlow flow;
    flow.start();
    return app.exec();
}
