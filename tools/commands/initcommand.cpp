#include "initcommand.h"

#include "admincli.h"
#include "adminio.h"
#include "diarylocation.h"
#include "passwordprompt.h"

#include <QFileInfo>

int runInit(const QString &databasePath)
{
    if (QFileInfo::exists(databasePath))
        return AdminIo::fail(QStringLiteral("%1 already exists; it is left as it is.").arg(databasePath));

    const std::optional<std::string> first = readPassword("New diary password: ");
    if (!first)
        return AdminIo::fail(QStringLiteral("no password given."));
    if (first->empty())
        return AdminIo::fail(QStringLiteral("the password must not be empty."));
    if (standardInputIsTerminal()) {
        const std::optional<std::string> again = readPassword("Type it again: ");
        if (!again || *again != *first)
            return AdminIo::fail(QStringLiteral("the two passwords differ; nothing was created."));
    }

    // A StoreError becomes the failure message of every command (AdminIo::guarded).
    AdminIo::movedAside(DiaryLocation::createNew(databasePath, QString::fromStdString(*first)));
    AdminIo::message(QStringLiteral("Created %1.").arg(databasePath));
    return AdminIo::Success;
}

void addInitCommand(AdminCli &cli)
{
    CLI::App *init = cli.addCommand("init",
                                    "Create a new diary with a first password, typed twice at a hidden prompt "
                                    "(or read as one line from standard input when it is not a terminal).");
    init->callback([&cli] { cli.run([&] { return runInit(cli.database()); }); });
}
