// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/backupcommand.h"

#include "store/diary.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"

#include <QFileInfo>

int runBackup(const BackupOptions &options)
{
    Diary source = Diary::open(options.database);
    // An empty --to means the default folder, derived from the diary's path.
    const QString folder = options.folder.isEmpty() ? DiaryBackup::defaultFolder(options.database) : options.folder;
    const DiaryBackup::Made made = DiaryBackup::make(source, options.database, folder, options.keep);
    // Only the backup's path goes to standard output, so a script can read it; the notes go to
    // standard error.
    AdminIo::resultLine(made.path);
    AdminIo::message(
        AdminText::tr("Backed up %1 to %2; SQLite's integrity check found it sound.").arg(options.database, made.path));
    for (const QString &removed : made.removed)
        AdminIo::message(AdminText::tr("Removed the old backup %1.").arg(QFileInfo(removed).fileName()));
    // A backup that could not be removed only warns; the command still returns Success.
    for (const QString &kept : made.notRemoved)
        AdminIo::message(AdminText::tr("warning: could not remove the old backup %1.").arg(QFileInfo(kept).fileName()));
    return AdminIo::Success;
}
