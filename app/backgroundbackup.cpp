// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/backgroundbackup.h"

#include "shell/storemessages.h"
#include "store/diary.h"
#include "store/diarybackup.h"
#include "store/storeerror.h"

#include <QDateTime>
#include <cstdio>

namespace {

// Runs one backup on a task started in the constructor. `run` opens the diary, leaves a read-only
// one alone and lists the backups in the default folder. For When::Due it returns while the first
// listed backup is younger than DueAfterSecs (86,400 seconds); otherwise it makes a new one and
// passes the stop token along, so the destructor's requestStop can end it. The task writes
// `m_outcome`, and `wait` hands it out only after the task has ended.
constexpr qint64 DueAfterSecs = 24 * 3600;

} // namespace

BackgroundBackup::BackgroundBackup(const QString &diaryPath, When when)
{
    // The lambda copies `diaryPath` and `when`, so the task does not depend on the caller's
    // arguments. It also captures `this`, which is why the destructor waits for it.
    m_task.start([this, diaryPath, when](std::stop_token stop) { run(diaryPath, when, stop); });
}

BackgroundBackup::~BackgroundBackup()
{
    // The stop comes before the wait, so a backup under way ends early instead of holding up the
    // destructor until it is complete.
    m_task.requestStop();
    m_task.wait();
}

const BackgroundBackup::Outcome &BackgroundBackup::wait()
{
    m_task.wait();
    return m_outcome;
}

void BackgroundBackup::run(const QString &diaryPath, When when, std::stop_token stop)
{
    try {
        Diary diary = Diary::open(diaryPath);
        if (diary.isReadOnly())
            return;
        const QString folder = DiaryBackup::defaultFolder(diaryPath);
        const QList<DiaryBackup::Backup> backups = DiaryBackup::backupsOf(diary, diaryPath, folder);
        // For example, a backup made 23 hours ago gives 82,800 seconds, which is under 86,400, so
        // nothing is made; one made 25 hours ago lets the backup go ahead. An empty list or
        // When::Now skips this check.
        if (when == When::Due && !backups.isEmpty()
            && backups.first().made.secsTo(QDateTime::currentDateTimeUtc()) < DueAfterSecs)
            return;
        m_outcome.made = DiaryBackup::make(diary, diaryPath, folder, DiaryBackup::DefaultKeep, stop).path;
    } catch (const StoreError &error) {
        // A stopped backup is not a failure: both outcome fields stay empty.
        if (error.code() == StoreError::BackupStopped)
            return;
        m_outcome.failure = failureMessage(Activity::Backup, error);
    } catch (const std::exception &error) {
        m_outcome.failure = failureMessage(Activity::Backup, QStringLiteral("做备份时出错了。"),
                                           QString::fromLocal8Bit(error.what()));
    }
    // Only a failure is printed; a skipped, made or stopped backup writes nothing to standard
    // error.
    if (!m_outcome.failure.isEmpty())
        std::fprintf(stderr, "Mossvale: %s\n", qPrintable(m_outcome.failure));
}
