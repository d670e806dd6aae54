#include "importcommand.h"

#include "admincli.h"
#include "adminio.h"
#include "admintext.h"
#include "diaryentries.h"
#include "diaryfile.h"
#include "diaryunlock.h"
#include "importsource.h"
#include "progressline.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {

enum class Action { Add, Skip, Replace, Append };

// What the diary will hold for one date once the import is done. A date is
// the whole stored date: a row with a time of day is a date of its own, as
// it is for the windows' day queries.
struct PlannedRow
{
    std::optional<qint64> row; // the date's first row, when the diary has one
    std::optional<QByteArray> text;
    bool changed = false;
};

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

class ImportPlan
{
public:
    ImportPlan(DiaryEntries::Writer &diary, ConflictPolicy policy) : m_diary(diary), m_policy(policy) {}

    Action take(const ExchangeEntry &entry)
    {
        auto planned = m_rows.find(entry.date);
        if (planned == m_rows.end()) {
            planned = m_rows.insert(entry.date, lookUp(entry.date));
            m_order.append(entry.date);
        }
        PlannedRow &row = planned.value();
        if (!row.row && !row.changed) {
            row.text = entry.text;
            row.changed = true;
            return Action::Add;
        }
        switch (m_policy) {
        case ConflictPolicy::Skip:
            return Action::Skip;
        case ConflictPolicy::Replace:
            row.text = entry.text;
            row.changed = true;
            return Action::Replace;
        case ConflictPolicy::Append:
            row.text = appended(row.text, entry.text);
            row.changed = true;
            return Action::Append;
        }
        return Action::Skip;
    }

    void apply()
    {
        ProgressLine progress(AdminText::tr("writing"), m_order.size());
        qsizetype done = 0;
        for (const EntryDate &date : std::as_const(m_order)) {
            const PlannedRow &row = m_rows[date];
            if (row.changed && row.row)
                m_diary.setText(*row.row, date, row.text);
            else if (row.changed)
                m_diary.add(date, row.text);
            progress.advance(++done);
        }
    }

private:
    PlannedRow lookUp(const EntryDate &date)
    {
        PlannedRow row;
        if (const auto found = m_diary.firstOf(date)) {
            row.row = found->row;
            row.text = found->text;
        }
        return row;
    }

    DiaryEntries::Writer &m_diary;
    ConflictPolicy m_policy;
    QHash<EntryDate, PlannedRow> m_rows;
    QList<EntryDate> m_order;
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
    return {};
}

} // namespace

int runImport(const ImportOptions &options)
{
    const UnlockedDiary unlocked = openForTexts(options.database);
    SQLite::Database *db = unlocked.db.get();
    ImportSource source;
    try {
        source = readImportSource(options.source);
    } catch (const ExchangeError &error) {
        return AdminIo::fail(QString::fromUtf8(error.what()) + AdminText::tr("; nothing was imported."));
    }
    for (const QString &name : std::as_const(source.skippedNames))
        AdminIo::message(AdminText::tr("skipped %1: not a day's file (2026-12-13.txt or .md)").arg(name));

    // The write lock is taken before the first look-up, so that nobody
    // changes a day between the plan and its writing.
    std::optional<SQLite::Transaction> transaction;
    if (!options.dryRun)
        transaction.emplace(*db, SQLite::TransactionBehavior::IMMEDIATE);

    DiaryEntries::Writer diary(*db, unlocked.keyOrNull());
    ImportPlan plan(diary, options.onConflict);
    int counts[4] = {};
    QByteArray report;
    for (const ExchangeEntry &entry : std::as_const(source.entries)) {
        const Action action = plan.take(entry);
        ++counts[static_cast<int>(action)];
        if (options.dryRun)
            report += (wouldDo(action) + u' ' + entry.date.iso() + u'\n').toUtf8();
    }
    if (transaction) {
        plan.apply();
        transaction->commit();
    }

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
        bool dryRun = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App *command = cli.addCommand("import",
                                       AdminText::tr("Add the entries of a folder of YYYY-MM-DD.txt (or .md) files, or of "
                                       "an exported JSON or markdown file, in one transaction.").toStdString());
    command->add_option("SOURCE", values->source, AdminText::tr("The folder or file to import").toStdString())->required();
    command
        ->add_option("--on-conflict", values->onConflict,
                     AdminText::tr("For a day that has an entry: skip the new text, replace the old one, or append "
                     "the new text after a blank line").toStdString())
        ->check(CLI::IsMember({"skip", "replace", "append"}))
        ->capture_default_str();
    command->add_flag("--dry-run", values->dryRun, AdminText::tr("Change nothing; print what would happen").toStdString());
    command->callback([&cli, values] {
        const ConflictPolicy policy = values->onConflict == "replace"  ? ConflictPolicy::Replace
                                      : values->onConflict == "append" ? ConflictPolicy::Append
                                                                       : ConflictPolicy::Skip;
        cli.run([&] {
            return runImport({cli.database(), QString::fromStdString(values->source), policy, values->dryRun});
        });
    });
}
