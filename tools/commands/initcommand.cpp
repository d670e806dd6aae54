// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/initcommand.h"

#include "store/diarylocation.h"
#include "tools/common/admincli.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/passwordprompt.h"

#include <QFileInfo>

// Any existing path, file or folder, is refused before a password is asked for.
int runInit(const QString &databasePath)
{
    if (QFileInfo::exists(databasePath))
        return AdminIo::fail(AdminText::tr("%1 already exists; it is left as it is.").arg(databasePath));

    std::optional<std::string> first = readPassword(AdminText::tr("New diary password: ").toStdString());
    // No input at all is told apart from an empty line, which the next check refuses.
    if (!first)
        return AdminIo::fail(AdminText::tr("no password given."));
    if (first->empty())
        return AdminIo::fail(AdminText::tr("the password must not be empty."));
    // Piped input gives one line, so the password is confirmed only at a terminal.
    if (standardInputIsTerminal()) {
        std::optional<std::string> again = readPassword(AdminText::tr("Type it again: ").toStdString());
        const bool same = again && *again == *first;
        // The second copy is wiped whether or not it matched, and the first too when they differ,
        // so neither string keeps the typed text after a mismatch.
        if (again)
            wipe(*again);
        if (!same) {
            wipe(*first);
            return AdminIo::fail(AdminText::tr("the two passwords differ; nothing was created."));
        }
    }

    // A StoreError becomes the failure message of every command (AdminIo::guarded).
    const SecretText password = typedPassword(std::move(*first));
    AdminIo::movedAside(DiaryLocation::createNew(databasePath, password.text()));
    AdminIo::message(AdminText::tr("Created %1.").arg(databasePath));
    AdminIo::message(AdminText::tr("Remember its password: a forgotten password cannot be recovered or reset, and "
                                   "without it the diary cannot be opened."));
    return AdminIo::Success;
}

void addInitCommand(AdminCli &cli)
{
    CLI::App *init
        = cli.addCommand("init",
                         AdminText::tr("Create a new diary with a first password, typed twice at a hidden prompt "
                                       "(or read as one line from standard input when it is not a terminal).")
                             .toStdString());
    init->callback([&cli] { cli.run([&] { return runInit(cli.database()); }); });
}
