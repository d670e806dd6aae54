// SPDX-License-Identifier: GPL-3.0-or-later
#include "diaryreport.h"

#include "admintext.h"
#include "diarycheck.h"
#include "diaryentries.h"
#include "diaryformat.h"
#include "keyenvelope.h"
#include "password.h"
#include "storeerror.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

QString tableRole(const char *table)
{
    return QLatin1String(table) == QLatin1String(DiaryFormat::EntryTable) ? AdminText::tr("diary table")
                                                                          : AdminText::tr("password table");
}

// The same list of tables and fields that the store asks for before it opens
// a diary. Returns whether the diary table and the password field can be read.
void checkTables(SQLite::Database &db, DiaryReport &report, bool &diaryReadable, bool &adminReadable)
{
    diaryReadable = true;
    adminReadable = true;
    QStringList missingTables;
    for (const DiaryFormat::NeededField &needed : DiaryFormat::NeededFields) {
        bool readable = true;
        if (!DiaryFormat::hasTable(db, needed.table)) {
            if (!missingTables.contains(QLatin1String(needed.table)))
                report.problems << AdminText::tr("the %1 %2 is missing").arg(tableRole(needed.table),
                                                                               QLatin1String(needed.table));
            missingTables << QLatin1String(needed.table);
            readable = false;
        } else if (!DiaryFormat::hasField(db, needed.table, needed.field)) {
            report.problems << AdminText::tr("the %1 %2 has no field %3")
                                   .arg(tableRole(needed.table), QLatin1String(needed.table),
                                        QLatin1String(needed.field));
            readable = false;
        }
        if (QLatin1String(needed.table) == QLatin1String(DiaryFormat::EntryTable))
            diaryReadable = diaryReadable && readable;
        else
            adminReadable = adminReadable && readable;
    }
    if (diaryReadable && !DiaryFormat::hasDateIndex(db))
        report.warnings << AdminText::tr("the index %1 is missing: every day query reads the whole table")
                               .arg(QLatin1String(DiaryFormat::DateIndex));
}

void checkPassword(SQLite::Database &db, DiaryReport &report)
{
    // The password window reads the first row only.
    const std::optional<DiaryFormat::PasswordRow> row = DiaryFormat::readPasswordRow(db);
    if (!row) {
        report.password = AdminText::tr("missing");
        report.problems << AdminText::tr("the password table has no row, so no password opens the diary");
        return;
    }
    const QVariant &stored = row->stored;
    if (!stored.isValid()) {
        report.password = AdminText::tr("Null");
        report.problems << AdminText::tr("the password is Null, so no password opens the diary");
    } else if (Password::isEnvelope(stored)) {
        report.sealed = true;
        try {
            const KeyEnvelope::Settings settings = KeyEnvelope::settingsOf(stored.toString());
            report.password = AdminText::tr("key envelope (texts encrypted; Argon2id, %1 MiB, %2 passes)")
                                  .arg(settings.memoryKiB / 1024)
                                  .arg(settings.passes);
        } catch (const StoreError &error) {
            report.password = AdminText::tr("key envelope, damaged");
            report.problems << AdminText::tr("the key envelope is damaged, so no password opens the diary: ")
                                   + error.description();
        }
    } else if (Password::isHash(stored)) {
        report.password = AdminText::tr("Argon2id hash (texts not encrypted)");
    } else if (stored.toString().isEmpty()) {
        report.password = AdminText::tr("empty");
        report.problems << AdminText::tr("the password is empty, which the password window never accepts");
    } else {
        report.password = AdminText::tr("in the clear");
        report.warnings << AdminText::tr("the password is stored in the clear; the next right password "
                                          "typed at the password window replaces it with its hash");
    }
    if (row->moreRows)
        report.warnings << AdminText::tr("the password table has more than one row; only the first counts");
}

void countRows(SQLite::Database &db, DiaryReport &report, const DataKey *key)
{
    QStringList damagedDays;
    const DiaryEntries::Census census = DiaryEntries::census(db, report.sealed, key, &damagedDays);
    report.crowdedDays = census.crowdedDays;
    report.timedRows = census.timedRows;
    report.undatedRows = census.undatedRows;
    report.nullTexts = census.nullTexts;
    report.entries = census.entries; // only once every row could be read

    if (report.crowdedDays > 0)
        report.warnings << AdminText::tr("days with more than one row: %1; the windows show only the first")
                               .arg(report.crowdedDays);
    if (report.timedRows > 0)
        report.warnings << AdminText::tr("rows with a time of day: %1; the windows never show them")
                               .arg(report.timedRows);
    if (report.undatedRows > 0)
        report.warnings << AdminText::tr("rows whose date is no day (such as 2026-12-13 00:00:00): %1; "
                                          "the windows never show them")
                               .arg(report.undatedRows);
    if (report.nullTexts > 0)
        report.warnings << AdminText::tr("rows with a Null text: %1; the windows show them as not written")
                               .arg(report.nullTexts);
    if (!census.clearDays.isEmpty())
        report.warnings << AdminText::tr("texts stored in the clear in an encrypted diary: %1 (%2); "
                                          "`mossvale-admin encrypt` seals them")
                               .arg(census.clearDays.size())
                               .arg(census.clearDays.join(QStringLiteral(", ")));
    if (!damagedDays.isEmpty())
        report.problems << AdminText::tr("entries that do not open (damaged or moved): %1 (%2)")
                               .arg(damagedDays.size())
                               .arg(damagedDays.join(QStringLiteral(", ")));
}

} // namespace

QStringList integrityProblems(SQLite::Database &db)
{
    return DiaryCheck::integrityProblems(db);
}

DiaryReport inspectDiary(SQLite::Database &db, const DataKey *key)
{
    DiaryReport report;
    try {
        const QStringList damage = integrityProblems(db);
        report.integrity = damage.isEmpty() ? AdminText::tr("ok") : damage.join(QStringLiteral("; "));
        if (!damage.isEmpty())
            report.problems << AdminText::tr("SQLite's integrity check failed: ") + report.integrity;
    } catch (const StoreError &error) {
        report.integrity = error.description();
        report.problems << AdminText::tr("the file is no readable SQLite database: ") + report.integrity;
        return report;
    }

    try {
        bool diaryReadable = false;
        bool adminReadable = false;
        checkTables(db, report, diaryReadable, adminReadable);
        if (adminReadable)
            checkPassword(db, report);
        if (diaryReadable)
            countRows(db, report, key);
    } catch (const StoreError &error) {
        report.problems << AdminText::tr("the diary cannot be read: ") + error.description();
    }
    return report;
}

QStringList DiaryReport::lines() const
{
    QStringList out;
    out << AdminText::tr("integrity: ") + integrity;
    if (!password.isEmpty())
        out << AdminText::tr("password: ") + password;
    if (entries >= 0) {
        out << AdminText::tr("entries: %1").arg(entries)
            << AdminText::tr("days with more than one row: %1").arg(crowdedDays)
            << AdminText::tr("rows with a time of day: %1").arg(timedRows)
            << AdminText::tr("rows without a day: %1").arg(undatedRows)
            << AdminText::tr("Null texts: %1").arg(nullTexts);
    }
    for (const QString &problem : problems)
        out << AdminText::tr("problem: ") + problem;
    for (const QString &warning : warnings)
        out << AdminText::tr("warning: ") + warning;
    return out;
}
