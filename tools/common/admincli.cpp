#include "admincli.h"

#include "adminio.h"
#include "diarylocation.h"

#include <QCoreApplication>

CLI::App *AdminCli::addCommand(const std::string &name, const std::string &description)
{
    CLI::App *command = m_app.add_subcommand(name, description);
    // Only one subcommand runs, so they all share the one value.
    command->add_option("--db", m_database,
                        "The diary file (default: data.sql beside mossvale if there, "
                        "else data.sql in the user's data folder, ~/.local/share/Mossvale)");
    return command;
}

QString AdminCli::database() const
{
    if (!m_database.empty())
        return QString::fromStdString(m_database);
    return DiaryLocation::chosen(DiaryLocation::placesFor(QCoreApplication::applicationDirPath()));
}

void AdminCli::run(const std::function<int()> &command)
{
    m_status = AdminIo::guarded(command);
}
