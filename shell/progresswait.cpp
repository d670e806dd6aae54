// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progresswait.h"

#include "shell/appinfo.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <exception>
#include <memory>

void runWithProgress(const QString &label, const std::function<void()> &work)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QProgressDialog progress(label, QString(), 0, 0);
    progress.setWindowTitle(App::Title);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setCancelButton(nullptr);
    // Shown by its own timer, which starts here, unless the work ends first.
    progress.setMinimumDuration(1000);
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // The windows take no click or key meanwhile; they still paint.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}
