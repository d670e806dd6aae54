#include "initcommand.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QString>

// The diary's companion on the command line. By default it works on the
// data.sql beside the mossvale program, which lives in this tool's folder.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    CLI::App cli{"mossvale-admin: look after a Mossvale diary (data.sql)."};
    cli.require_subcommand(1);

    std::string databasePath;
    const auto defaultPath = [&] {
        return databasePath.empty()
                   ? QCoreApplication::applicationDirPath() + QStringLiteral("/data.sql")
                   : QString::fromStdString(databasePath);
    };

    CLI::App *init = cli.add_subcommand(
        "init", "Create a new diary with a first password, typed twice at a hidden prompt "
                "(or read as one line from standard input when it is not a terminal).");
    init->add_option("--db", databasePath, "The diary file (default: data.sql beside mossvale)");

    int status = 0;
    init->callback([&] { status = runInit(defaultPath()); });

    CLI11_PARSE(cli, argc, argv);
    return status;
}
