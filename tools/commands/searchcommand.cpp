// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/searchcommand.h"

#include "store/parallelscan.h"
#include "store/textsearch.h"
#include "tools/common/admincli.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/diaryunlock.h"

#include <QThread>
#include <algorithm>
#include <vector>

namespace {

// Rows split over at most this many threads: enough for the machines a
// diary keeper has, few enough to keep the start-up cheap.
constexpr int MostParts = 4;

// One matching entry: the stored date bytes and the row number serve only for ordering the hits,
// and the line is what gets printed.
struct Hit
{
    QByteArray date;
    qint64 row;
    QString line;
};

} // namespace

int runSearch(const SearchOptions &options)
{
    for (const QString &word : options.words) {
        if (word.isEmpty())
            return AdminIo::fail(AdminText::tr("a search word must not be empty."));
    }
    const TextSearch search(options.words);

    // Never fewer than one part nor more than MostParts: with 8 ideal threads, 4 parts are used,
    // and a count of 0 or less gives 1.
    const int parts = qBound(1, QThread::idealThreadCount(), MostParts);
    // One slot per part. Each scan thread appends only to the slot of its own part number, so the
    // threads never share a list and need no lock; the slots are merged only after the scan
    // returns.
    std::vector<std::vector<Hit>> found(static_cast<size_t>(parts));
    std::vector<QStringList> planted(static_cast<size_t>(parts));
    // Opened once as the program opens it: the checks, and the password of a
    // sealed diary; the scan then reads on connections of its own.
    const std::optional<DataKey> key = openForTexts(options.database).key;
    scanRowsInParallel(options.database, parts, key ? &*key : nullptr, [&](int part, const DiaryEntry &entry) {
        if (entry.textIsNull)
            return;
        // Planted texts are never searched. Only their day names are collected, to be reported as
        // left out.
        if (entry.textIsPlanted) {
            planted[static_cast<size_t>(part)] << entry.dayName();
            return;
        }
        // A negative position means the entry lacks the words. Otherwise the position tells
        // excerpt where to cut the shown text.
        const qsizetype at = search.find(entry.text);
        if (at < 0)
            return;
        const QString shown = entry.dayName();
        found[static_cast<size_t>(part)].push_back(
            {entry.storedDate.toByteArray(), entry.row,
             shown + QStringLiteral("  ") + TextSearch::excerpt(entry.decodedText(), at)});
    });

    std::vector<Hit> hits;
    for (auto &part : found)
        std::move(part.begin(), part.end(), std::back_inserter(hits));
    // Newest first; rows of one date in the order they were written.
    std::sort(hits.begin(), hits.end(),
              [](const Hit &a, const Hit &b) { return a.date != b.date ? a.date > b.date : a.row > b.row; });

    // Sorted so that the list of left-out days does not depend on which thread happened to read
    // which row.
    QStringList plantedDays;
    for (const QStringList &part : planted)
        plantedDays += part;
    plantedDays.sort();
    AdminIo::leftOutPlanted(plantedDays);

    QByteArray out;
    for (const Hit &hit : hits)
        out += hit.line.toUtf8() + '\n';
    AdminIo::result(out);
    // With no hits, the message repeats the words joined by single spaces; otherwise it gives the
    // count, in singular or plural.
    AdminIo::message(hits.empty() ? AdminText::tr("No entry holds %1.").arg(options.words.join(u' '))
                                  : AdminIo::counted(static_cast<qint64>(hits.size()), AdminText::tr("entry"),
                                                     AdminText::tr("entries"))
                             + AdminText::tr(" found."));
    return AdminIo::Success;
}

void addSearchCommand(AdminCli &cli)
{
    // Held by a shared pointer, so that the vector CLI11 fills stays alive after this function
    // returns; the callback keeps its own copy of the pointer.
    auto words = std::make_shared<std::vector<std::string>>();
    CLI::App *search
        = cli.addCommand("search",
                         AdminText::tr("Print the date and an excerpt of every entry that holds all the words, "
                                       "newest first. Letter case does not count.")
                             .toStdString());
    search->add_option("WORDS", *words, AdminText::tr("The words, Chinese or Latin").toStdString())->required();
    search->callback([&cli, words] {
        QStringList list;
        for (const std::string &word : *words)
            list << QString::fromStdString(word);
        cli.run([&] { return runSearch({cli.database(), list}); });
    });
}
