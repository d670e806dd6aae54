// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/admincli.h"

#include "store/diarylocation.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <memory>

namespace {

// CLI11's fixed words, through its labels. The name of an option group is
// looked up among the labels too, so that "Options" is translated as well.
class AdminFormatter : public CLI::Formatter
{
public:
    AdminFormatter()
    {
        label("Usage", AdminText::tr("Usage").toStdString());
        label("OPTIONS", AdminText::tr("OPTIONS").toStdString());
        label("SUBCOMMAND", AdminText::tr("SUBCOMMAND").toStdString());
        label("Positionals", AdminText::tr("Positionals").toStdString());
        label("Options", AdminText::tr("Options").toStdString());
        label("REQUIRED", AdminText::tr("REQUIRED").toStdString());
    }

    std::string make_group(std::string group, bool isPositional, std::vector<const CLI::Option *> opts) const override
    {
        return CLI::Formatter::make_group(get_label(group), isPositional, std::move(opts));
    }
};

// CLI11's own refusals, in the user's language: each English form CLI11
// writes is matched and said again through the translation; a form not known
// here stays as CLI11 wrote it.
QString cliErrorText(const std::string &what)
{
    struct Form
    {
        const char *pattern;
        QString (*say)(const QStringList &parts);
    };
    static const Form forms[] = {
        {"A subcommand is required", [](const QStringList &) { return AdminText::tr("A subcommand is required"); }},
        {"(.+) is required", [](const QStringList &p) { return AdminText::tr("%1 is required").arg(p[1]); }},
        {"The following arguments? (?:was|were) not expected: (.+)",
         [](const QStringList &p) { return AdminText::tr("Not expected: %1").arg(p[1]); }},
        {"(\\S+): (.*) not in \\{(.*)\\}",
         [](const QStringList &p) { return AdminText::tr("%1: %2 is not one of %3").arg(p[1], p[2], p[3]); }},
        {"(\\S+): \\d+ required (\\S+) missing",
         [](const QStringList &p) { return AdminText::tr("%1 needs a value: %2").arg(p[1], p[2]); }},
        {"The value (.*) is not an allowed value for (.+)",
         [](const QStringList &p) { return AdminText::tr("%1 is not an allowed value for %2").arg(p[1], p[2]); }},
        {"Could not convert: (.+) = (.*)",
         [](const QStringList &p) { return AdminText::tr("%1 cannot take %2").arg(p[1], p[2]); }},
        {"(\\S+) requires (\\S+)", [](const QStringList &p) { return AdminText::tr("%1 needs %2").arg(p[1], p[2]); }},
        {"(\\S+) excludes (\\S+)",
         [](const QStringList &p) { return AdminText::tr("%1 cannot go with %2").arg(p[1], p[2]); }},
        // An option's value refused by its check, which says why itself.
        {"(-\\S+): (.+)", [](const QStringList &p) { return AdminText::tr("%1: %2").arg(p[1], p[2]); }},
    };
    const QString text = QString::fromStdString(what);
    for (const Form &form : forms) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(QLatin1String(form.pattern)));
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch())
            return form.say(match.capturedTexts());
    }
    return text;
}

} // namespace

AdminCli::AdminCli(CLI::App &app) : m_app(app)
{
    // Subcommands take the formatter, the help flag, the failure message and
    // the group from the app when they are added.
    app.formatter(std::make_shared<AdminFormatter>());
    app.set_help_flag("-h,--help", AdminText::tr("Print this help message and exit").toStdString());
    app.group(AdminText::tr("Subcommands").toStdString());
    app.failure_message([](const CLI::App *, const CLI::Error &error) {
        return cliErrorText(error.what()).toStdString() + '\n'
            + AdminText::tr("Run with %1 for more information.").arg(QStringLiteral("--help")).toStdString() + '\n';
    });
}

CLI::App *AdminCli::addCommand(const std::string &name, const std::string &description)
{
    CLI::App *command = m_app.add_subcommand(name, description);
    // Only one subcommand runs, so they all share the one value.
    command->add_option("--db", m_database,
                        AdminText::tr("The diary file (default: a data.sql beside a copy of mossvale outside the "
                                      "system's program folders; else the diary last opened in the window, while "
                                      "it is there; else data.sql in the user's data folder, "
                                      "~/.local/share/Mossvale)")
                            .toStdString());
    return command;
}

QString AdminCli::database() const
{
    if (!m_database.empty())
        return QString::fromStdString(m_database);
    const DiaryLocation::Choice choice
        = DiaryLocation::choose(DiaryLocation::placesFor(QCoreApplication::applicationDirPath()));
    // The one place that is not the same for every run: the user hears which.
    if (choice.source == DiaryLocation::Source::Remembered)
        AdminIo::message(
            AdminText::tr("Using the diary last opened in the window: %1").arg(AdminIo::printable(choice.path)));
    return choice.path;
}

void AdminCli::run(const std::function<int()> &command)
{
    m_status = AdminIo::guarded(command);
}
