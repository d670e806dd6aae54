// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/legacydraft.h"

#include "store/machinestate.h"
#include "store/ownerfile.h"
#include "store/storeerror.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>

namespace LegacyDraft {

// The draft's old place: a ".draft" file beside the diary.
QString pathFor(const QString &diaryPath)
{
    return MachineState::besideDiary(diaryPath, QStringLiteral(".draft"));
}

// Moves the old draft into the state folder, under a name built from the own draft's path, and
// returns where it ended up.
QString setAside(const QString &diaryPath)
{
    const QString from = pathFor(diaryPath);
    const QString base = DraftFile::pathFor(diaryPath) + QStringLiteral(".from-beside-diary");
    MachineState::makeFolder();
    QString moved;
    try {
        moved = OwnerFile::moveToFreeName(from, base, QString());
    } catch (const StoreError &error) {
        const QFileInfo file(from);
        // Only a rename refused across file systems (EXDEV), for a plain file that is no symbolic
        // link, falls back to copying; every other error is thrown on.
        if (!error.engine().isSystem() || error.engine().code != EXDEV || !file.isFile() || file.isSymLink())
            throw;
        // Another file system: copied whole into the state folder, and only
        // then removed from beside the diary.
        const QString part = OwnerFile::copyBeside(from, base,
                                                   MachineState::folder() + QStringLiteral("/.")
                                                       + QFileInfo(base).fileName() + QStringLiteral(".part-"));
        // Should the final move throw, the partial copy is removed; once it has its name, nothing
        // is removed.
        auto removePart = qScopeGuard([&part] { QFile::remove(part); });
        moved = OwnerFile::moveToFreeName(part, base, QString());
        removePart.dismiss();
        // The original goes only after the copy stands under its final name, so a failure before
        // this leaves the draft where it was.
        DraftFile::remove(from);
    }
    // Both folders are synced, the one that gained the file and the one that lost it.
    OwnerFile::syncFolder(MachineState::folder());
    OwnerFile::syncFolder(QFileInfo(from).absolutePath());
    return moved;
}

void sealPlainDraft(const QString &diaryPath, const DataKey &key, const DraftFile::Binding &binding)
{
    const QString own = DraftFile::pathFor(diaryPath);
    const QString beside = pathFor(diaryPath);
    // A draft already in its own place wins; with none beside the diary there is nothing to seal.
    if (QFileInfo::exists(own) || !QFileInfo::exists(beside))
        return;
    // Any StoreError leaves the plain draft where it is; the beside file is removed only after the
    // sealed one is written.
    try {
        const std::optional<QList<DraftFile::Draft>> drafts = DraftFile::read(beside, nullptr, binding);
        if (!drafts)
            return;
        DraftFile::writeBytes(own, DraftFile::encode(*drafts, &key, binding));
        DraftFile::remove(beside);
    } catch (const StoreError &) { }
}

} // namespace LegacyDraft
