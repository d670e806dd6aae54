/*
 * Runs the import command. It reads the source's entries and plans, for each stored date, what the
 * diary will hold. It then writes that plan inside one immediate transaction or, on a dry run,
 * only reports it. ImportPlan looks each date up once, on its first entry, and keeps the planned
 * text in memory, so several entries of one date in the source meet the conflict policy against
 * each other as well as against the diary. Only apply writes, after every entry has been planned,
 * in the order in which dates were first seen.
 */
#include "importcommand.h"

#include "adminio.h"
#include "diaryfile.h"
#include "importsource.h"
#include "progressline.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {

// The values index the four-slot `counts` array in runImport.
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
    // If either side is missing or empty, the other is returned unchanged, so appending to an
    // empty day adds no blank line.
    if (!old || old->isEmpty())
        return added;
    if (!added || added->isEmpty())
        return old;
    // The old text, a blank line, the new text, in the old text's line breaks.
    const QByteArray lineBreak = old->contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    // E.g. appending "b" to "a" gives "a\n\nb"; appending it to "a\n" gives the same result,
    // because the existing break counts as one of the two.
    const QByteArray gap = old->endsWith(lineBreak) ? lineBreak : lineBreak + lineBreak;
    return *old + gap + *added;
}

void bindText(SQLite::Statement &statement, int index, const std::optional<QByteArray> &text)
{
    if (text)
        statement.bind(index, text->toStdString()); // as text: the pointer form would bind a blob
    else
        statement.bind(index);
}

class ImportPlan
{
public:
    // The look-up is prepared once and reused for each new date. When several rows hold one date,
    // ORDER BY rowid LIMIT 1 picks the oldest, and that row is the only one a replace or append
    // touches.
    ImportPlan(SQLite::Database &db, ConflictPolicy policy)
        : m_lookup(db, "SELECT rowid, yz FROM yz WHERE date = ? ORDER BY rowid LIMIT 1"), m_policy(policy)
    {
    }

    Action take(const ExchangeEntry &entry)
    {
        auto planned = m_rows.find(entry.date);
        if (planned == m_rows.end()) {
            planned = m_rows.insert(entry.date, lookUp(entry.date));
            m_order.append(entry.date);
        }
        PlannedRow &row = planned.value();
        // Add applies only when the diary had no row for the date and no earlier entry of this
        // import planned one. A second entry for the same new date meets the policy: under Append,
        // source entries "a" and "b" become "a\n\nb" and count as one add and one append.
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

    void apply(SQLite::Database &db)
    {
        SQLite::Statement insert(db, "INSERT INTO yz (yz, date) VALUES (?, ?)");
        SQLite::Statement update(db, "UPDATE yz SET yz = ? WHERE rowid = ?");
        ProgressLine progress(QStringLiteral("writing"), m_order.size());
        qsizetype done = 0;
        for (const EntryDate &date : std::as_const(m_order)) {
            // take put every date of m_order into m_rows, so this lookup finds a row and inserts
            // none.
            const PlannedRow &row = m_rows[date];
            // A date the diary already had is updated in place by rowid. A new date is inserted in
            // its stored form, which keeps any time of day.
            if (row.changed && row.row) {
                bindText(update, 1, row.text);
                update.bind(2, static_cast<int64_t>(*row.row));
                update.exec();
                update.reset();
            } else if (row.changed) {
                bindText(insert, 1, row.text);
                insert.bind(2, date.stored().toStdString());
                insert.exec();
                insert.reset();
            }
            progress.advance(++done);
        }
    }

private:
    PlannedRow lookUp(const EntryDate &date)
    {
        m_lookup.reset();
        m_lookup.bind(1, date.stored().toStdString());
        PlannedRow row;
        if (m_lookup.executeStep()) {
            row.row = m_lookup.getColumn(0).getInt64();
            const SQLite::Column text = m_lookup.getColumn(1);
            // A NULL text leaves `text` empty, and apply writes that back as NULL. getBytes gives
            // the length, so a text with a zero byte is kept whole.
            if (!text.isNull()) {
                const char *bytes = text.getText();
                row.text = QByteArray(bytes, text.getBytes());
            }
        }
        return row;
    }

    SQLite::Statement m_lookup;
    ConflictPolicy m_policy;
    QHash<EntryDate, PlannedRow> m_rows;
    QList<EntryDate> m_order;
};

// A line of the dry run's report.
QString wouldDo(Action action)
{
    switch (action) {
    case Action::Add:
        return QStringLiteral("would add");
    case Action::Skip:
        return QStringLiteral("would skip");
    case Action::Replace:
        return QStringLiteral("would replace");
    case Action::Append:
        return QStringLiteral("would append to");
    }
    return {};
}

} // namespace

int runImport(const ImportOptions &options)
{
    const auto db = DiaryFile::open(options.database);
    ImportSource source;
    // A source that cannot be read ends the command before anything is planned or written.
    try {
        source = readImportSource(options.source);
    } catch (const ExchangeError &error) {
        return AdminIo::fail(QString::fromUtf8(error.what()) + QStringLiteral("; nothing was imported."));
    }
    for (const QString &name : std::as_const(source.skippedNames))
        AdminIo::message(QStringLiteral("skipped %1: not a day's file (2026-12-13.txt or .md)").arg(name));

    // The write lock is taken before the first look-up, so that nobody
    // changes a day between the plan and its writing.
    std::optional<SQLite::Transaction> transaction;
    if (!options.dryRun)
        transaction.emplace(*db, SQLite::TransactionBehavior::IMMEDIATE);

    ImportPlan plan(*db, options.onConflict);
    int counts[4] = {};
    QByteArray report;
    for (const ExchangeEntry &entry : std::as_const(source.entries)) {
        const Action action = plan.take(entry);
        ++counts[static_cast<int>(action)];
        if (options.dryRun)
            report += (wouldDo(action) + u' ' + entry.date.iso() + u'\n').toUtf8();
    }
    if (transaction) {
        // If apply throws, commit is never reached and the transaction rolls back as it is
        // destroyed, so the diary gets either the whole import or none of it.
        plan.apply(*db);
        transaction->commit();
    }

    AdminIo::result(report);
    AdminIo::resultLine(QStringLiteral("%1added %2, skipped %3, replaced %4, appended %5")
                            .arg(options.dryRun ? QStringLiteral("dry run: ") : QString())
                            .arg(counts[static_cast<int>(Action::Add)])
                            .arg(counts[static_cast<int>(Action::Skip)])
                            .arg(counts[static_cast<int>(Action::Replace)])
                            .arg(counts[static_cast<int>(Action::Append)]));
    if (options.dryRun)
        AdminIo::message(QStringLiteral("Dry run: the diary was not changed."));
    return AdminIo::Success;
}
