// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// This machine's own folder for what belongs to it and never travels with
// the diary: $XDG_STATE_HOME/Mossvale, or ~/.local/state/Mossvale when that
// is not set (or not an absolute path, as the XDG rules say). Only the path:
// whoever writes there makes it (DiaryLocation::makeOwnFolder).
namespace StateFolder {

QString path();

} // namespace StateFolder
