// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/report/diaryreport.h"

#include "store/diary.h"
#include "store/diarycheck.h"
#include "store/diaryformat.h"
#include "tools/common/admintext.h"

namespace {

using Inspection = DiaryCheck::Inspection;

// Any table name other than the diary's entry table is called the password table, so the messages
// below name only these two roles.
QString tableRole(const char *table)
{
    return QLatin1String(table) == QLatin1String(DiaryFormat::EntryTable) ? AdminText::tr("diary table")
                                                                          : AdminText::tr("password table");
}

void tellMissing(const Inspection &found, DiaryReport &report)
{
    // A part with no field is a whole missing table; otherwise it is one missing field of that
    // table. Both are problems, while a missing date index only slows day queries and is a
    // warning.
    for (const DiaryCheck::MissingPart &part : found.missing) {
        if (!part.field)
            report.problems
                << AdminText::tr("the %1 %2 is missing").arg(tableRole(part.table), QLatin1String(part.table));
        else
            report.problems << AdminText::tr("the %1 %2 has no field %3")
                                   .arg(tableRole(part.table), QLatin1String(part.table), QLatin1String(part.field));
    }
    if (found.dateIndexMissing)
        report.warnings << AdminText::tr("the index %1 is missing: every day query reads the whole table")
                               .arg(QLatin1String(DiaryFormat::DateIndex));
}

void tellPassword(const Inspection &found, DiaryReport &report)
{
    using Kind = Inspection::Password;
    // Sets the password line and adds at most one problem or warning for each kind. NotRead and
    // Missing return at once, so the more-rows warning after the switch is given only for the
    // kinds that break.
    switch (found.password) {
    case Kind::NotRead:
        return;
    case Kind::Missing:
        report.password = AdminText::tr("missing");
        report.problems << AdminText::tr("the password table has no row, so no password opens the diary");
        return;
    case Kind::Null:
        report.password = AdminText::tr("Null");
        report.problems << AdminText::tr("the password is Null, so no password opens the diary");
        break;
    case Kind::Envelope:
        // Memory is shown in whole MiB by integer division: 65536 KiB shows as 64, and anything
        // under 1024 KiB shows as 0. The warning below gives the exact KiB.
        report.password = AdminText::tr("key envelope (texts encrypted; Argon2id, %1 MiB, %2 passes)")
                              .arg(found.envelope.memoryKiB / 1024)
                              .arg(found.envelope.passes);
        // A weaker envelope still opens the diary, so this is a warning and not a problem.
        if (KeyEnvelope::weakerThanDefault(found.envelope))
            report.warnings << AdminText::tr("the key envelope's Argon2id settings (%1 KiB, %2 passes) are below "
                                             "this release's (%3 KiB, %4 passes), so a password is cheaper to guess; "
                                             "the next right password in the diary window, or `mossvale-admin "
                                             "encrypt`, wraps the key anew")
                                   .arg(found.envelope.memoryKiB)
                                   .arg(found.envelope.passes)
                                   .arg(KeyEnvelope::defaultSettings().memoryKiB)
                                   .arg(KeyEnvelope::defaultSettings().passes);
        break;
    case Kind::DamagedEnvelope:
        report.password = AdminText::tr("key envelope, damaged");
        // The store's account of the damage is appended after the translated text, outside it.
        report.problems << AdminText::tr("the key envelope is damaged, so no password opens the diary: ")
                + found.envelopeDamage;
        break;
    case Kind::Hash:
        report.password = AdminText::tr("Argon2id hash (texts not encrypted)");
        break;
    case Kind::Empty:
        report.password = AdminText::tr("empty");
        report.problems << AdminText::tr("the password is empty, which the password window never accepts");
        break;
    case Kind::InTheClear:
        report.password = AdminText::tr("in the clear");
        report.warnings << AdminText::tr("the password is stored in the clear; the next right password "
                                         "typed at the password window encrypts the whole diary under it "
                                         "(as mossvale-admin encrypt does)");
        break;
    }
    if (found.morePasswordRows)
        report.warnings << AdminText::tr("the password table has more than one row; only the first counts");
}

void tellRows(const Inspection &found, DiaryReport &report)
{
    // Without a census the counts keep their defaults, so entries stays -1 and lines() leaves out
    // the whole block of counts.
    if (!found.census)
        return;
    const DiaryEntries::Census &census = *found.census;
    report.entries = census.entries;
    report.crowdedDays = census.crowdedDays;
    report.timedRows = census.timedRows;
    report.undatedRows = census.undatedRows;
    report.nullTexts = census.nullTexts;

    // Each count above zero becomes its own warning: rows that the windows skip or show as
    // unwritten still leave the diary usable.
    if (report.crowdedDays > 0)
        report.warnings << AdminText::tr("days with more than one row: %1; the windows show only the first")
                               .arg(report.crowdedDays);
    if (report.timedRows > 0)
        report.warnings
            << AdminText::tr("rows with a time of day: %1; the windows never show them").arg(report.timedRows);
    if (report.undatedRows > 0)
        report.warnings << AdminText::tr("rows whose date is no day (such as 2026-12-13 00:00:00): %1; "
                                         "the windows never show them")
                               .arg(report.undatedRows);
    if (report.nullTexts > 0)
        report.warnings
            << AdminText::tr("rows with a Null text: %1; the windows show them as not written").arg(report.nullTexts);
    // Clear texts in a sealed diary and entries that do not open are problems. Each is given with
    // its count, then its days joined by commas.
    if (!census.plantedDays.isEmpty())
        report.problems << AdminText::tr("texts stored in the clear in a diary whose texts are all encrypted, so "
                                         "not written by the program (changed behind its back?): %1 (%2)")
                               .arg(census.plantedDays.size())
                               .arg(census.plantedDays.join(QStringLiteral(", ")));
    if (!found.damagedDays.isEmpty())
        report.problems << AdminText::tr("entries that do not open (damaged or moved): %1 (%2)")
                               .arg(found.damagedDays.size())
                               .arg(found.damagedDays.join(QStringLiteral(", ")));
}

// Said whatever else is found: a damaged diary is no reason to keep them unseen.
void tellLeftovers(const Inspection &found, DiaryReport &report)
{
    if (!found.leftovers.isEmpty())
        report.problems << AdminText::tr("copies left by an interrupted encryption, whose texts may be readable "
                                         "without the password: %1; mossvale-admin encrypt or the next opening "
                                         "in the diary window removes them")
                               .arg(found.leftovers.join(QStringLiteral(", ")));
}

} // namespace

DiaryReport inspectDiary(Diary &diary, const DataKey *key)
{
    // DiaryCheck::inspect does all the reading, and the functions here only turn its findings into
    // words. key is passed on unchanged.
    const Inspection found = DiaryCheck::inspect(diary, key);
    DiaryReport report;
    // An unreadable file ends the report early: integrity holds the reason, password stays empty
    // and entries stays -1, so lines() prints the integrity line and the problems. Leftovers are
    // still told.
    if (found.unreadable) {
        tellLeftovers(found, report);
        report.integrity = *found.unreadable;
        report.problems << AdminText::tr("the file is no readable SQLite database: ") + report.integrity;
        return report;
    }
    // An empty integrity list means the check passed and reads "ok". Otherwise its findings are
    // joined with "; " and also become a problem, so usable() turns false.
    report.integrity = found.integrity.isEmpty() ? AdminText::tr("ok") : found.integrity.join(QStringLiteral("; "));
    if (!found.integrity.isEmpty())
        report.problems << AdminText::tr("SQLite's integrity check failed: ") + report.integrity;
    report.sealed = found.sealed();
    // The order of these calls is the order in which problems and warnings are printed: missing
    // parts, password, rows, leftovers.
    tellMissing(found, report);
    tellPassword(found, report);
    tellRows(found, report);
    tellLeftovers(found, report);
    // A read failure does not end the report early; it is added after everything else that was
    // found.
    if (found.readFailure)
        report.problems << AdminText::tr("the diary cannot be read: ") + *found.readFailure;
    return report;
}

QStringList DiaryReport::lines() const
{
    // The lines come in a fixed order. Integrity is always printed, and the password only when
    // set. The five counts appear only when entries is not -1. Then come every problem and every
    // warning, each with its prefix.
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
