// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/statefolder.h"

#include <QDir>

namespace StateFolder {

QString path()
{
    QString home = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable reads as empty, which is not absolute, so it falls back to the home folder
    // just as a relative value does.
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/state");
    return home + QStringLiteral("/Mossvale");
}

} // namespace StateFolder
