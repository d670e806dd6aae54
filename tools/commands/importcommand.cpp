// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/importcommand.h"

#include "store/diaryentries.h"
#include "store/diaryfile.h"
#include "tools/common/admincli.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/diaryunlock.h"
#include "tools/common/progressline.h"
#include "tools/exchange/importsource.h"
#include "tools/exchange/otherdiary.h"

#include <QSet>

namespace {

// The values index the counts array in runImport, so the order Add, Skip, Replace, Append decides
// which counter each action bumps.
enum class Action { Add, Skip, Replace, Append };

// When one side is missing or empty the other is returned as it is. Example: old "walk\n" and
// added "rain" give "walk\n\nrain"; old "walk" gives the same, the gap then supplying both breaks.
std::optional<QByteArray> appended(const std::optional<QByteArray> &old, const std::optional<QByteArray> &added)
{
    if (!old || old->isEmpty())
        return added;
    if (!added || added->isEmpty())
        return old;
    // The old text, a blank line, the new text, in the old text's line breaks.
    const QByteArray lineBreak = old->contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray gap = old->endsWith(lineBreak) ? lineBreak : lineBreak + lineBreak;
    return *old + gap + *added;
}

// Takes the entries one at a time. A date is the whole stored date: a row
// with a time of day is a date of its own, as it is for the windows' day
// queries. A real import writes each entry at once, inside the caller's
// transaction, so that a later entry of the same date meets it there; a dry
// run keeps only the dates it would have added.
class ImportPlan
{
public:
    ImportPlan(DiaryEntries::Writer &diary, ConflictPolicy policy, bool dryRun)
        : m_diary(diary), m_policy(policy), m_dryRun(dryRun)
    { }

    // A date is taken when the diary has a row for it or, in a dry run, when an earlier entry of
    // this import would have added it; only the first entry of a date is an Add, later ones follow
    // the conflict policy.
    Action take(ExchangeEntry &&entry)
    {
        const std::optional<DiaryEntries::Row> found = m_diary.firstOf(entry.date);
        if (!found && !m_added.contains(entry.date)) {
            if (m_dryRun)
                m_added.insert(entry.date);
            else
                m_diary.add(entry.date, entry.text);
            return Action::Add;
        }
        const Action action = m_policy == ConflictPolicy::Replace ? Action::Replace
            : m_policy == ConflictPolicy::Append                  ? Action::Append
                                                                  : Action::Skip;
        // A dry run only reports, and Skip writes nothing in either mode; in a real run found is
        // set here, since a date with no row returned as an Add above.
        if (m_dryRun || action == Action::Skip)
            return action;
        // Writes over the first row of the date only; any other rows of that date stay as they
        // are.
        m_diary.setText(found->row, found->storedDate,
                        action == Action::Replace ? entry.text : appended(found->text, entry.text));
        return action;
    }

private:
    DiaryEntries::Writer &m_diary;
    ConflictPolicy m_policy;
    bool m_dryRun;
    // Filled only in dry runs; a real run finds its own additions through firstOf.
    QSet<EntryDate> m_added;
};

// A line of the dry run's report.
QString wouldDo(Action action)
{
    switch (action) {
    case Action::Add:
        return AdminText::tr("would add");
    case Action::Skip:
        return AdminText::tr("would skip");
    case Action::Replace:
        return AdminText::tr("would replace");
    case Action::Append:
        return AdminText::tr("would append to");
    }
    // Reached only for a value outside the four actions.
    return {};
}

} // namespace

// Each entry the reader yields goes to ImportPlan as it is read; skipped names are shown and the
// transaction committed only after the whole source was read without an ExchangeError.
int runImport(const ImportOptions &options)
{
    UnlockedDiary unlocked = openForTexts(options.database);
    // The write lock is taken before the first look-up, so that nobody
    // changes a day between its look-up and its writing.
    std::optional<Diary::Transaction> transaction;
    // A dry run writes nothing, so it takes no transaction.
    if (!options.dryRun)
        transaction.emplace(unlocked.diary);

    DiaryEntries::Writer diary(unlocked.diary, unlocked.keyOrNull());
    ImportPlan plan(diary, options.onConflict, options.dryRun);
    // One counter per Action, indexed by its enum value.
    int counts[4] = {};
    QByteArray report;
    QStringList skipped;
    const auto take = [&](ExchangeEntry &&entry) {
        // The date is kept first because plan.take moves the entry away.
        const EntryDate date = entry.date;
        const Action action = plan.take(std::move(entry));
        ++counts[static_cast<int>(action)];
        if (options.dryRun)
            report += (wouldDo(action) + u' ' + date.iso() + u'\n').toUtf8();
    };
    try {
        // readOtherDiary fills skipped with its own lines; readImportSource gives bare names,
        // which are turned into lines here.
        if (options.from) {
            readOtherDiary(*options.from, options.source, take, skipped);
        } else {
            QStringList skippedNames;
            readImportSource(options.source, take, skippedNames);
            for (const QString &name : std::as_const(skippedNames))
                skipped << AdminText::tr("skipped %1: not a day's regular file (2026-12-13.txt or .md)")
                               .arg(AdminIo::printable(name));
        }
    } catch (const ExchangeError &error) {
        // This return comes before the commit, so the entries taken so far are never committed.
        return AdminIo::fail(QString::fromUtf8(error.what()) + AdminText::tr("; nothing was imported."));
    }
    for (const QString &line : std::as_const(skipped))
        AdminIo::message(line);
    if (transaction)
        transaction->commit();

    // The per-entry dry-run lines come before the totals; in a real run report is empty.
    AdminIo::result(report);
    AdminIo::resultLine(AdminText::tr("%1added %2, skipped %3, replaced %4, appended %5")
                            .arg(options.dryRun ? AdminText::tr("dry run: ") : QString())
                            .arg(counts[static_cast<int>(Action::Add)])
                            .arg(counts[static_cast<int>(Action::Skip)])
                            .arg(counts[static_cast<int>(Action::Replace)])
                            .arg(counts[static_cast<int>(Action::Append)]));
    if (options.dryRun)
        AdminIo::message(AdminText::tr("Dry run: the diary was not changed."));
    return AdminIo::Success;
}

void addImportCommand(AdminCli &cli)
{
    struct Values
    {
        std::string source;
        std::string onConflict = "skip";
        std::string from;
        bool dryRun = false;
    };
    // Shared so the callback, run after this function returns, still reaches the values CLI11
    // parsed into it.
    auto values = std::make_shared<Values>();
    CLI::App *command
        = cli.addCommand("import",
                         AdminText::tr("Add the entries of a folder of YYYY-MM-DD.txt (or .md) files, of an "
                                       "exported JSON or markdown file, or (with --from) of another "
                                       "program's diary, in one transaction.")
                             .toStdString());
    command->add_option("SOURCE", values->source, AdminText::tr("The folder or file to import").toStdString())
        ->required();
    command
        ->add_option("--on-conflict", values->onConflict,
                     AdminText::tr("For a day that has an entry: skip the new text, replace the old one, or append "
                                   "the new text after a blank line")
                         .toStdString())
        ->check(CLI::IsMember({"skip", "replace", "append"}))
        ->capture_default_str();
    command
        ->add_option("--from", values->from,
                     AdminText::tr("Read another program's diary: a RedNotebook data folder, an Almanah diary.db "
                                   "or a Lifeograph diary file")
                         .toStdString())
        ->check(CLI::IsMember({"rednotebook", "almanah", "lifeograph"}));
    command->add_flag("--dry-run", values->dryRun,
                      AdminText::tr("Change nothing; print what would happen").toStdString());
    command->callback([&cli, values] {
        // Any value other than replace or append means Skip, the default shown in the help.
        const ConflictPolicy policy = values->onConflict == "replace" ? ConflictPolicy::Replace
            : values->onConflict == "append"                          ? ConflictPolicy::Append
                                                                      : ConflictPolicy::Skip;
        // Stays empty when --from is not given, which makes runImport read an export or a folder
        // of day files.
        std::optional<OtherDiary> from;
        if (values->from == "rednotebook")
            from = OtherDiary::RedNotebook;
        else if (values->from == "almanah")
            from = OtherDiary::Almanah;
        else if (values->from == "lifeograph")
            from = OtherDiary::Lifeograph;
        cli.run([&] {
            return runImport({cli.database(), QString::fromStdString(values->source), from, policy, values->dryRun});
        });
    });
}
