// SPDX-License-Identifier: GPL-3.0-or-later
// Mossvale's main window with the clock it was first drawn with: a timer of
// 1 ms that sets the clock label at every tick, instead of the program's one
// wake-up at each new second. Only for the idle benchmark, to show what the
// program's clock saves. The window opens without its store, as nothing in
// the idle figures touches it.
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/windowlook.h"
#include "store/datetext.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Mossvale"));
    app.setFont(defaultFont());

    Form1 form;
    form.Timer1.disconnect();
    form.Timer1.stop();

    QTimer everyMillisecond;
    everyMillisecond.setTimerType(Qt::PreciseTimer);
    everyMillisecond.setInterval(1);
    QObject::connect(&everyMillisecond, &QTimer::timeout, &form, [&form] {
        form.Label3->setText(Form1::ClockPrefix + DateText::fromDateTime(QDateTime::currentDateTime()));
    });
    everyMillisecond.start();

    centerOnScreen(&form);
    form.show();
    return app.exec();
}
