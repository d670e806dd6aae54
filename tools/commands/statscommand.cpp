// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/statscommand.h"

#include "tools/common/admincli.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/diaryunlock.h"
#include "tools/common/outputfile.h"
#include "tools/report/diarystats.h"
#include "tools/report/heatmap.h"

namespace {

// An ISO day such as 2024-03-05, or "none" when the statistics found no such day.
QString day(const std::optional<QDate> &date)
{
    return date ? date->toString(Qt::ISODate) : AdminText::tr("none");
}

// A run of zero days prints no range, since it has no first or last day. Three days from
// 2024-03-01 print as "3 days (2024-03-01 to 2024-03-03)".
QString run(const DayRun &run)
{
    if (run.days == 0)
        return AdminText::tr("0 days");
    return AdminText::tr("%1 days (%2 to %3)")
        .arg(run.days)
        .arg(run.first.toString(Qt::ISODate), run.last.toString(Qt::ISODate));
}

} // namespace

// The statistics are computed once; the same stats value feeds both the text report and the
// picture. The report goes out as the result, while warnings and the picture notice go out as
// messages, after the report.
int runStats(const StatsOptions &options)
{
    if (!options.heatmap.isEmpty()) // before the password is asked for
        OutputFile::checkOutput(options.heatmap, {options.database, options.force});
    // Asks for the password of a sealed diary. keyOrNull then hands computeStats the key, or null
    // for a plain diary.
    UnlockedDiary diary = openForTexts(options.database);
    const DiaryStats stats = computeStats(diary.diary, options.today, diary.keyOrNull());

    QStringList lines;
    lines << AdminText::tr("entries: %1").arg(stats.entries) << AdminText::tr("first day: %1").arg(day(stats.firstDay))
          << AdminText::tr("last day: %1").arg(day(stats.lastDay))
          << AdminText::tr("longest run: %1").arg(run(stats.longestRun))
          << AdminText::tr("current run: %1").arg(run(stats.currentRun))
          << AdminText::tr("length: %1 (%2 Chinese characters, %3 words)")
                 .arg(stats.length.total())
                 .arg(stats.length.characters)
                 .arg(stats.length.words)
          << AdminText::tr("entries per year:");
    // One indented line for each year, in the order the container yields them.
    for (auto it = stats.entriesPerYear.cbegin(); it != stats.entriesPerYear.cend(); ++it)
        lines << QStringLiteral("  %1: %2").arg(it.key()).arg(it.value());
    AdminIo::result((lines.join(u'\n') + u'\n').toUtf8());

    // Printed only when at least one row's date is no day, since such rows raise the entry count
    // but none of the other figures.
    if (stats.undatedRows > 0)
        AdminIo::message(AdminText::tr("warning: rows whose date is no day: %1; they count as entries "
                                       "but not for days, runs, years or length.")
                             .arg(stats.undatedRows));
    if (!options.heatmap.isEmpty()) {
        // Written with the same database and force values as the earlier check, so that the
        // picture never replaces the diary. The heatmap ends at options.today, the same day the
        // current run ends with.
        OutputFile::write(options.heatmap, Heatmap::drawPng(stats.lengthPerDay, options.today, AdminText::locale()),
                          {options.database, options.force});
        AdminIo::message(
            AdminText::tr("Drew the year up to %1 into %2.").arg(options.today.toString(Qt::ISODate), options.heatmap));
    }
    return AdminIo::Success;
}

void addStatsCommand(AdminCli &cli)
{
    // All three option values live in one shared struct, which the callback keeps alive after
    // addStatsCommand returns.
    struct Values
    {
        std::string heatmap;
        std::string today;
        bool force = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App *stats
        = cli.addCommand("stats",
                         AdminText::tr("Entries, first and last day, the longest and the current run of days, "
                                       "entries per year and the diary's length.")
                             .toStdString());
    stats->add_option("--heatmap", values->heatmap,
                      AdminText::tr("Also draw the last year as a calendar grid into this PNG file").toStdString());
    stats->add_option(
        "--today", values->today,
        AdminText::tr("Count the current run and draw the heatmap as of this day (YYYY-MM-DD)").toStdString());
    stats->add_flag("--force", values->force,
                    AdminText::tr("Replace an existing picture file (never the diary itself)").toStdString());
    stats->callback([&cli, values] {
        cli.run([&] {
            // An empty --today means the current date. Otherwise the text must parse as an ISO
            // day; a string like 2026-02-30 gives an invalid QDate and fails here, before the
            // diary is opened.
            const QDate day = values->today.empty()
                ? QDate::currentDate()
                : QDate::fromString(QString::fromStdString(values->today), Qt::ISODate);
            if (!day.isValid())
                return AdminIo::fail(AdminText::tr("--today takes a day such as 2026-12-13."));
            return runStats({cli.database(), QString::fromStdString(values->heatmap), day, values->force});
        });
    });
}
