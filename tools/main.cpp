// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/backupcli.h"
#include "tools/commands/encryptcommand.h"
#include "tools/commands/exportcommand.h"
#include "tools/commands/importcommand.h"
#include "tools/commands/initcommand.h"
#include "tools/commands/mergecommand.h"
#include "tools/commands/restorecommand.h"
#include "tools/commands/searchcommand.h"
#include "tools/commands/statscommand.h"
#include "tools/commands/verifycommand.h"
#include "tools/common/admincli.h"
#include "tools/common/admintext.h"
#include "version.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

// Only the heatmap and the book in PDF paint (their text needs fonts, which
// need a QGuiApplication); every other command stays a plain console program.
bool paints(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--heatmap", 9) == 0 || std::strcmp(argv[i], "--format=pdf") == 0)
            return true;
        if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "pdf") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Passwords, keys and opened texts pass through this process: as in the
    // diary window, no other process of the user may read its memory, and
    // no core dump keeps it.
    prctl(PR_SET_DUMPABLE, 0);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    std::unique_ptr<QCoreApplication> app;
    if (paints(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // never a window, with or without a display
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    AdminText::install();

    CLI::App cli{AdminText::tr("mossvale-admin: look after a Mossvale diary (data.sql). Results go to standard output, "
                               "messages to standard error; the exit status is 0 on success.")
                     .toStdString()};
    cli.require_subcommand(1);
    AdminCli admin(cli);
    // Answered before the subcommand is asked for.
    cli.set_version_flag("--version", std::string("mossvale-admin ") + MOSSVALE_VERSION,
                         AdminText::tr("Print the version and exit").toStdString());
    addInitCommand(admin);
    addExportCommand(admin);
    addImportCommand(admin);
    addBackupCommand(admin);
    addVerifyCommand(admin);
    addEncryptCommand(admin);
    addRestoreCommand(admin);
    addMergeCommand(admin);
    addSearchCommand(admin);
    addStatsCommand(admin);

    CLI11_PARSE(cli, argc, argv);
    return admin.status();
}
