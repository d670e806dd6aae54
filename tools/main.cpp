#include "adminio.h"
#include "backupcommand.h"
#include "diarylocation.h"
#include "encryptcommand.h"
#include "exportcommand.h"
#include "importcommand.h"
#include "initcommand.h"
#include "restorecommand.h"
#include "searchcommand.h"
#include "statscommand.h"
#include "verifycommand.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDate>
#include <QString>

namespace {

// Every subcommand works on the diary the mossvale program, which lives in
// this tool's folder, opens (see DiaryLocation), unless --db names another file.
struct DatabaseOption
{
    std::string path;
    QString resolved() const
    {
        if (!path.empty())
            return QString::fromStdString(path);
        return DiaryLocation::chosen(DiaryLocation::placesFor(QCoreApplication::applicationDirPath()));
    }
};

CLI::App *addCommand(CLI::App &cli, const std::string &name, const std::string &description,
                     DatabaseOption &database)
{
    CLI::App *command = cli.add_subcommand(name, description);
    command->add_option("--db", database.path, "The diary file (default: data.sql beside mossvale if there, "
                                           "else data.sql in the user's data folder, ~/.local/share/Mossvale)");
    return command;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    CLI::App cli{"mossvale-admin: look after a Mossvale diary (data.sql). Results go to standard output, "
                 "messages to standard error; the exit status is 0 on success."};
    cli.require_subcommand(1);
    int status = AdminIo::Success;
    auto run = [&status](const std::function<int()> &command) { status = AdminIo::guarded(command); };

    DatabaseOption initDb;
    CLI::App *init = addCommand(cli, "init",
                                "Create a new diary with a first password, typed twice at a hidden prompt "
                                "(or read as one line from standard input when it is not a terminal).",
                                initDb);
    init->callback([&] { run([&] { return runInit(initDb.resolved()); }); });

    DatabaseOption exportDb;
    std::string exportFormat;
    std::string exportOut;
    CLI::App *exportCommand = addCommand(cli, "export",
                                         "Write every entry, in date order, as markdown, as a folder of "
                                         "text files or as JSON. The export is not password-protected.",
                                         exportDb);
    exportCommand->add_option("--format", exportFormat, "markdown (one file), text (a folder of YYYY-MM-DD.txt) or json")
        ->required()
        ->check(CLI::IsMember({"markdown", "text", "json"}));
    exportCommand->add_option("--out", exportOut, "The file (default: standard output) or, for text, the new folder");
    exportCommand->callback([&] {
        run([&] {
            return runExport({exportDb.resolved(), QString::fromStdString(exportFormat),
                              QString::fromStdString(exportOut)});
        });
    });

    DatabaseOption importDb;
    std::string importSource;
    std::string onConflict = "skip";
    bool dryRun = false;
    CLI::App *importCommand = addCommand(cli, "import",
                                         "Add the entries of a folder of YYYY-MM-DD.txt (or .md) files, or of "
                                         "an exported JSON or markdown file, in one transaction.",
                                         importDb);
    importCommand->add_option("SOURCE", importSource, "The folder or file to import")->required();
    importCommand
        ->add_option("--on-conflict", onConflict,
                     "For a day that has an entry: skip the new text, replace the old one, or append "
                     "the new text after a blank line")
        ->check(CLI::IsMember({"skip", "replace", "append"}))
        ->capture_default_str();
    importCommand->add_flag("--dry-run", dryRun, "Change nothing; print what would happen");
    importCommand->callback([&] {
        const ConflictPolicy policy = onConflict == "replace"  ? ConflictPolicy::Replace
                                      : onConflict == "append" ? ConflictPolicy::Append
                                                               : ConflictPolicy::Skip;
        run([&] { return runImport({importDb.resolved(), QString::fromStdString(importSource), policy, dryRun}); });
    });

    DatabaseOption backupDb;
    std::string backupFolder;
    int keep = 30;
    CLI::App *backup = addCommand(cli, "backup",
                                  "Copy the diary through SQLite's online backup (safe while the diary is "
                                  "open), check the copy, and keep the newest copies.",
                                  backupDb);
    backup->add_option("--to", backupFolder, "The folder for backups (default: backups beside the diary)");
    backup->add_option("--keep", keep, "How many of the newest backups to keep")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    backup->callback([&] {
        run([&] { return runBackup({backupDb.resolved(), QString::fromStdString(backupFolder), keep}); });
    });

    DatabaseOption verifyDb;
    CLI::App *verify = addCommand(cli, "verify",
                                  "Check the diary: SQLite's integrity check, the tables and fields, the "
                                  "password row, and rows the windows cannot show. Exits 1 when the diary "
                                  "cannot be used as it is.",
                                  verifyDb);
    bool noPassword = false;
    verify->add_flag("--no-password", noPassword,
                     "For an encrypted diary: check the structure alone, without asking for the password");
    verify->callback([&] { run([&] { return runVerify(verifyDb.resolved(), !noPassword); }); });

    DatabaseOption encryptDb;
    CLI::App *encrypt = addCommand(cli, "encrypt",
                                   "Encrypt the texts of a diary made before encryption, under its own "
                                   "password (asked for as by the other commands). Older backups and exports "
                                   "stay readable without it.",
                                   encryptDb);
    encrypt->callback([&] { run([&] { return runEncrypt(encryptDb.resolved()); }); });

    DatabaseOption restoreDb;
    std::string restoreFrom;
    CLI::App *restore = addCommand(cli, "restore",
                                   "Check a backup, keep the current diary as data.sql.bak and put the "
                                   "backup in its place. Close the diary window first.",
                                   restoreDb);
    restore->add_option("BACKUP", restoreFrom, "The backup file")->required();
    restore->callback([&] {
        run([&] { return runRestore({restoreDb.resolved(), QString::fromStdString(restoreFrom)}); });
    });

    DatabaseOption searchDb;
    std::vector<std::string> words;
    CLI::App *search = addCommand(cli, "search",
                                  "Print the date and an excerpt of every entry that holds all the words, "
                                  "newest first. Letter case does not count.",
                                  searchDb);
    search->add_option("WORDS", words, "The words, Chinese or Latin")->required();
    search->callback([&] {
        QStringList list;
        for (const std::string &word : words)
            list << QString::fromStdString(word);
        run([&] { return runSearch({searchDb.resolved(), list}); });
    });

    DatabaseOption statsDb;
    std::string heatmap;
    std::string today;
    CLI::App *stats = addCommand(cli, "stats",
                                 "Entries, first and last day, the longest and the current run of days, "
                                 "entries per year and the diary's length.",
                                 statsDb);
    stats->add_option("--heatmap", heatmap, "Also draw the last year as a calendar grid into this PNG file");
    stats->add_option("--today", today, "Count the current run and draw the heatmap as of this day (YYYY-MM-DD)");
    stats->callback([&] {
        run([&] {
            const QDate day = today.empty() ? QDate::currentDate()
                                            : QDate::fromString(QString::fromStdString(today), Qt::ISODate);
            if (!day.isValid())
                return AdminIo::fail(QStringLiteral("--today takes a day such as 2026-12-13."));
            return runStats({statsDb.resolved(), QString::fromStdString(heatmap), day});
        });
    });

    CLI11_PARSE(cli, argc, argv);
    return status;
}
