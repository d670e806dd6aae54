#include "backupcli.h"

#include "admincli.h"
#include "backupcommand.h"

#include <memory>

void addBackupCommand(AdminCli &cli)
{
    struct Values
    {
        std::string folder;
        int keep = 30;
    };
    auto values = std::make_shared<Values>();
    CLI::App *backup = cli.addCommand("backup",
                                      "Copy the diary through SQLite's online backup (safe while the diary is "
                                      "open), check the copy, and keep the newest copies.");
    backup->add_option("--to", values->folder, "The folder for backups (default: backups beside the diary)");
    backup->add_option("--keep", values->keep, "How many of the newest backups to keep")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    backup->callback([&cli, values] {
        cli.run([&] { return runBackup({cli.database(), QString::fromStdString(values->folder), values->keep}); });
    });
}
