// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/backupcli.h"

#include "tools/commands/backupcommand.h"
#include "tools/common/admincli.h"
#include "tools/common/admintext.h"

#include <memory>

void addBackupCommand(AdminCli &cli)
{
    // Held in a shared_ptr because the callback runs after this function returns; CLI11 writes the
    // parsed option values into these fields.
    struct Values
    {
        std::string folder;
        // Default number of newest backups kept; capture_default_str shows it in the help text.
        int keep = 30;
    };
    auto values = std::make_shared<Values>();
    CLI::App *backup
        = cli.addCommand("backup",
                         AdminText::tr("Copy the diary through SQLite's online backup (safe while the diary is "
                                       "open), check the copy, and keep the newest copies.")
                             .toStdString());
    backup->add_option("--to", values->folder,
                       AdminText::tr("The folder for backups (default: backups beside the diary)").toStdString());
    backup->add_option("--keep", values->keep, AdminText::tr("How many of the newest backups to keep").toStdString())
        ->check(CLI::Validator(
            [](std::string &input) {
                // The validator accepts by returning an empty string and rejects with the message;
                // "-1" fails the bound and "3.5" or "x" fail toInt.
                bool isNumber = false;
                const int keep = QString::fromStdString(input).toInt(&isNumber);
                return isNumber && keep >= 0 ? std::string()
                                             : AdminText::tr("%1 is not a whole number of 0 or more")
                                                   .arg(QString::fromStdString(input))
                                                   .toStdString();
            },
            "N"))
        ->capture_default_str();
    // The callback captures cli by reference, so cli must outlive the parse that fires it.
    backup->callback([&cli, values] {
        cli.run([&] { return runBackup({cli.database(), QString::fromStdString(values->folder), values->keep}); });
    });
}
