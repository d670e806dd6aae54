// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progresswait.h"

#include "shell/appinfo.h"
#include "store/backgroundtask.h"

#include <QEventLoop>
#include <QProgressDialog>

void runWithProgress(const QString &label, const std::function<void()> &work)
{
    BackgroundTask task;
    QProgressDialog progress(label, QString(), 0, 0);
    progress.setWindowTitle(App::Title);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setCancelButton(nullptr);
    // Shown by its own timer, which starts here, unless the work ends first.
    progress.setMinimumDuration(1000);
    QEventLoop loop;
    QObject::connect(&task, &BackgroundTask::finished, &loop, &QEventLoop::quit);
    task.start([&](std::stop_token) { work(); });
    // The windows take no click or key meanwhile; they still paint.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    task.wait();
    task.rethrowFailure();
}
