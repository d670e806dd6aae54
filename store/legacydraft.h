// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/draftfile.h"

#include <QString>

// The draft the release before kept beside the diary (data.sql.draft), where
// a sync service carries it to the user's other machines. While this machine
// has no draft of its own for the diary, it is read as any draft is
// (DraftFile::read) and offered once more; once the offer is answered, what
// was kept lives in this machine's draft and it goes. One that does not open
// is told once and moved beside this machine's draft, under a name that says
// where it came from: never deleted, and never read or told again.
namespace LegacyDraft {

// Beside the diary at `diaryPath`: its full path followed by ".draft".
QString pathFor(const QString &diaryPath);

// Moves the draft beside the diary at `diaryPath` into the state folder as
// `<this machine's draft>.from-beside-diary` (-2, -3 … when taken), and
// returns its new path. Across file systems it is copied (a regular file
// only) and then removed. Throws StoreError (FileFailed) with the system's
// errno; it then stays where it was.
QString setAside(const QString &diaryPath);

// A diary kept in the clear has just been sealed under `key`: while this
// machine has no draft of its own, the draft in the clear beside it is sealed
// into this machine's draft and goes (see DraftFile::sealPlainDraft), so that
// it is still offered. Best effort: one that cannot be moved stays as it is.
void sealPlainDraft(const QString &diaryPath, const DataKey &key, const DraftFile::Binding &binding);

} // namespace LegacyDraft
