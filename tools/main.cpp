#include "admincli.h"
#include "admintext.h"
#include "backupcli.h"
#include "encryptcommand.h"
#include "exportcommand.h"
#include "importcommand.h"
#include "initcommand.h"
#include "restorecommand.h"
#include "searchcommand.h"
#include "statscommand.h"
#include "verifycommand.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AdminText::install();

    CLI::App cli{AdminText::tr("mossvale-admin: look after a Mossvale diary (data.sql). Results go to standard output, "
                 "messages to standard error; the exit status is 0 on success.").toStdString()};
    cli.require_subcommand(1);
    AdminCli admin(cli);
    addInitCommand(admin);
    addExportCommand(admin);
    addImportCommand(admin);
    addBackupCommand(admin);
    addVerifyCommand(admin);
    addEncryptCommand(admin);
    addRestoreCommand(admin);
    addSearchCommand(admin);
    addStatsCommand(admin);

    CLI11_PARSE(cli, argc, argv);
    return admin.status();
}
