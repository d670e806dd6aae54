// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Files that belong to one machine and one diary: the lock that keeps the
// diary to one copy of the program, and the draft of unsaved text. They live
// in the machine's own state folder, never beside the diary, where a sync
// service would carry them to the user's other computers:
// $XDG_STATE_HOME/Mossvale/, which is ~/.local/state/Mossvale/ unless
// XDG_STATE_HOME says otherwise. Each is named after the diary's file, so that
// a person still sees whose it is, and a digest of its full path, so that two
// diaries of one name in two folders never share one, while the same diary
// reached through a link does.
namespace MachineState {

// $XDG_STATE_HOME/Mossvale (an XDG_STATE_HOME that is no absolute path counts
// as unset), or ~/.local/state/Mossvale.
QString folder();

// The file of this machine for the diary at `diaryPath` that ends in
// `ending` (".lock", ".draft"): in folder(), named
// `<the diary's file name>-<16 hex digits of a BLAKE2b digest of its full path><ending>`,
// as data.sql-0f3c9a61d2e4b705.lock.
QString pathFor(const QString &diaryPath, const QString &ending);

// Where the release before kept that file: beside the diary, as its full path
// followed by `ending` (data.sql.lock).
QString besideDiary(const QString &diaryPath, const QString &ending);

// Makes folder() if it is missing: the owner's alone (0700). Throws StoreError
// naming the folder.
void makeFolder();

} // namespace MachineState
