// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The diary the window opened last, kept for its next start in a one-line
// file of the user's configuration folder: $XDG_CONFIG_HOME/Mossvale/last-diary,
// that is ~/.config/Mossvale/last-diary unless XDG_CONFIG_HOME says otherwise.
// Never beside the diary: a sync service would carry one machine's path to
// another. The file holds the diary's full path and a line end.
namespace RememberedDiary {

// The file's path.
QString filePath();

// The full path remembered; empty when nothing is, or when what the file
// holds is no full path (a damaged or foreign file is as good as none).
QString read();

// Remembers `path`, a full path, in place of what was: a whole new file is
// renamed over the old one, so that a kill leaves one or the other. A missing
// folder is made, the owner's alone (0700), and so is the file (0600).
// Nothing is written when `path` is remembered already. Throws StoreError.
void write(const QString &path);

} // namespace RememberedDiary
