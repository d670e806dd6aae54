// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progresswait.h"

#include "shell/appinfo.h"
#include "shell/inputhold.h"
#include "store/backgroundtask.h"

#include <QEventLoop>
#include <QProgressDialog>

void runWithProgress(const QString &label, const std::function<void()> &work)
{
    // Made first: the progress window is not one of the windows it holds.
    const InputHold hold;
    BackgroundTask task;
    QProgressDialog progress(label + u'\n' + InputWaitsNote, QString(), 0, 0);
    progress.setWindowTitle(App::Title);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setCancelButton(nullptr);
    // Shown by its own timer, which starts here, unless the work ends first.
    progress.setMinimumDuration(1000);
    // A click or a key before then is not lost unseen: the window comes now.
    QObject::connect(&hold, &InputHold::gotHeld, &progress, [&progress] {
        if (!progress.isVisible())
            progress.show();
    });
    QEventLoop loop;
    QObject::connect(&task, &BackgroundTask::finished, &loop, &QEventLoop::quit);
    task.start([&](std::stop_token) { work(); });
    loop.exec();
    task.wait();
    task.rethrowFailure();
}
