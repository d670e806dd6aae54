/*
 * Checks a diary file and collects what it finds into a DiaryReport. inspectDiary runs SQLite's
 * integrity check first; if that check throws, the report holds only that verdict. Next,
 * checkTables decides whether the admin and yz tables can be queried at all, and only then do
 * checkPassword and countRows run. An SQLite exception in those later steps adds one problem and
 * keeps everything gathered before it. lines() renders the report as labelled text lines.
 */
#include "diaryreport.h"

#include "entrydate.h"
#include "password.h"

#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Caps how many findings integrity_check reports.
constexpr int IntegrityLimit = 10;

// The fields of a table, in lower case (SQLite's names ignore letter case);
// empty when there is no such table.
QSet<QString> fieldsOf(SQLite::Database &db, const char *table)
{
    SQLite::Statement query(db, "SELECT lower(name) FROM pragma_table_info(?)");
    query.bind(1, table);
    QSet<QString> fields;
    while (query.executeStep())
        fields.insert(QString::fromUtf8(query.getColumn(0).getText()));
    return fields;
}

void checkTables(SQLite::Database &db, DiaryReport &report, bool &diaryReadable, bool &adminReadable)
{
    const QSet<QString> diary = fieldsOf(db, "yz");
    const QSet<QString> admin = fieldsOf(db, "admin");
    if (diary.isEmpty())
        report.problems << QStringLiteral("the diary table yz is missing");
    // Missing fields are named only when the table exists, so a missing yz gives one problem, not
    // three.
    for (const QString &field : {QStringLiteral("yz"), QStringLiteral("date")}) {
        if (!diary.isEmpty() && !diary.contains(field))
            report.problems << QStringLiteral("the diary table yz has no field %1").arg(field);
    }
    if (admin.isEmpty())
        report.problems << QStringLiteral("the password table admin is missing");
    else if (!admin.contains(QStringLiteral("pass")))
        report.problems << QStringLiteral("the password table admin has no field pass");
    // These flags decide whether inspectDiary goes on to query admin and yz at all.
    diaryReadable = diary.contains(QStringLiteral("yz")) && diary.contains(QStringLiteral("date"));
    adminReadable = admin.contains(QStringLiteral("pass"));

    // The index is recognised by its name yz_date alone, not by its columns.
    if (diaryReadable
        && db.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'yz_date'").getInt() == 0)
        report.warnings << QStringLiteral("the index yz_date is missing: every day query reads the whole table");
}

void checkPassword(SQLite::Database &db, DiaryReport &report)
{
    // The password window reads the first row only.
    SQLite::Statement query(db, "SELECT pass FROM admin ORDER BY rowid");
    // Only the first row by rowid is judged. Null and an empty string are told apart because Null
    // becomes an invalid QVariant.
    if (!query.executeStep()) {
        report.password = QStringLiteral("missing");
        report.problems << QStringLiteral("the password table admin has no row, so no password opens the diary");
        return;
    }
    const SQLite::Column pass = query.getColumn(0);
    const QVariant stored = pass.isNull() ? QVariant() : QVariant(QString::fromUtf8(pass.getText()));
    if (!stored.isValid()) {
        report.password = QStringLiteral("Null");
        report.problems << QStringLiteral("the password is Null, so no password opens the diary");
    } else if (Password::isHash(stored)) {
        report.password = QStringLiteral("Argon2id hash");
    } else if (stored.toString().isEmpty()) {
        report.password = QStringLiteral("empty");
        report.problems << QStringLiteral("the password is empty, which the password window never accepts");
    } else {
        report.password = QStringLiteral("in the clear");
        report.warnings << QStringLiteral("the password is stored in the clear; the next right password "
                                          "typed at the password window replaces it with its hash");
    }
    // One more step is enough to tell whether any further row exists.
    if (query.executeStep())
        report.warnings << QStringLiteral("the password table has more than one row; only the first counts");
}

void countRows(SQLite::Database &db, DiaryReport &report)
{
    qint64 entries = 0;
    // A single pass reads only the date and whether the text is Null, never the text itself.
    SQLite::Statement rows(db, "SELECT date, yz IS NULL FROM yz");
    while (rows.executeStep()) {
        ++entries;
        const SQLite::Column date = rows.getColumn(0);
        // A Null date and a stored date that is no day both count as undated. A parsed day with a
        // time of day counts as timed, so a row falls into at most one of the two.
        const std::optional<EntryDate> day =
            date.isNull() ? std::nullopt : EntryDate::fromStored(QByteArrayView(date.getText(), date.getBytes()));
        if (!day)
            ++report.undatedRows;
        else if (day->hasTimeOfDay())
            ++report.timedRows;
        if (rows.getColumn(1).getInt() != 0)
            ++report.nullTexts;
    }
    // Counts the dates ending in 00:00:00 that hold more than one row. For example, three rows at
    // 2024-03-05 00:00:00 and two at 2024-03-06 00:00:00 make 2.
    report.crowdedDays =
        db.execAndGet("SELECT count(*) FROM (SELECT 1 FROM yz WHERE date LIKE '% 00:00:00' "
                      "GROUP BY date HAVING count(*) > 1)")
            .getInt64();
    report.entries = entries; // only once every row could be read

    if (report.crowdedDays > 0)
        report.warnings << QStringLiteral("days with more than one row: %1; the windows show only the first")
                               .arg(report.crowdedDays);
    if (report.timedRows > 0)
        report.warnings << QStringLiteral("rows with a time of day: %1; the windows never show them")
                               .arg(report.timedRows);
    if (report.undatedRows > 0)
        report.warnings << QStringLiteral("rows whose date is no day (such as 2026-12-13 00:00:00): %1; "
                                          "the windows never show them")
                               .arg(report.undatedRows);
    if (report.nullTexts > 0)
        report.warnings << QStringLiteral("rows with a Null text: %1; the windows show them as not written")
                               .arg(report.nullTexts);
}

} // namespace

QStringList integrityProblems(SQLite::Database &db)
{
    SQLite::Statement check(db, "PRAGMA integrity_check(" + std::to_string(IntegrityLimit) + ")");
    QStringList found;
    while (check.executeStep()) {
        // One result row may hold several findings, a line each.
        const QString row = QString::fromUtf8(check.getColumn(0).getText());
        for (const QString &line : row.split(u'\n', Qt::SkipEmptyParts)) {
            // Drops the ok verdict and the header lines naming the database a finding belongs to,
            // keeping only the findings themselves.
            if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database")))
                found << line;
        }
    }
    return found;
}

DiaryReport inspectDiary(SQLite::Database &db)
{
    DiaryReport report;
    // An exception here means the file is no usable SQLite database, so no table is examined.
    try {
        const QStringList damage = integrityProblems(db);
        // Several findings are joined with semicolons into one integrity line, which also becomes
        // the text of the problem.
        report.integrity = damage.isEmpty() ? QStringLiteral("ok") : damage.join(QStringLiteral("; "));
        if (!damage.isEmpty())
            report.problems << QStringLiteral("SQLite's integrity check failed: ") + report.integrity;
    } catch (const SQLite::Exception &error) {
        report.integrity = QString::fromUtf8(error.what());
        report.problems << QStringLiteral("the file is no readable SQLite database: ") + report.integrity;
        return report;
    }

    // An exception from the table checks keeps the verdicts and counts gathered before it, plus
    // one problem.
    try {
        bool diaryReadable = false;
        bool adminReadable = false;
        checkTables(db, report, diaryReadable, adminReadable);
        if (adminReadable)
            checkPassword(db, report);
        if (diaryReadable)
            countRows(db, report);
    } catch (const SQLite::Exception &error) {
        report.problems << QStringLiteral("the diary cannot be read: ") + QString::fromUtf8(error.what());
    }
    return report;
}

QStringList DiaryReport::lines() const
{
    QStringList out;
    out << QStringLiteral("integrity: ") + integrity;
    if (!password.isEmpty())
        out << QStringLiteral("password: ") + password;
    if (entries >= 0) {
        out << QStringLiteral("entries: %1").arg(entries)
            << QStringLiteral("days with more than one row: %1").arg(crowdedDays)
            << QStringLiteral("rows with a time of day: %1").arg(timedRows)
            << QStringLiteral("rows without a day: %1").arg(undatedRows)
            << QStringLiteral("Null texts: %1").arg(nullTexts);
    }
    // Problems are listed before warnings, each line prefixed by its kind.
    for (const QString &problem : problems)
        out << QStringLiteral("problem: ") + problem;
    for (const QString &warning : warnings)
        out << QStringLiteral("warning: ") + warning;
    return out;
}
