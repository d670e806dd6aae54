// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's search, timed on a diary in the clear and on the same
// days sealed:
//
//   mossvale-search-bench CLEAR SEALED
//
// Each search runs as the search window runs it (SearchRun: a thread of its
// own, found entries handed back in batches to the event loop), with the key
// already open, as the main window holds it. Clear and sealed alternate. It
// prints one line per search and diary: words, kind, median of the whole
// search and of the time to the first entry found (ms), hits, runs.
//
//   mossvale-search-bench --stop MEGABYTES
//
// How long the search window's Escape waits for a search stopped in the
// middle of one sealed text of that size (made in a temporary folder).
//
//   mossvale-search-bench --memory CLEAR SEALED
//
// The texts held in memory (TextMemory) for the sealed diary: the filling's
// time and what it holds against the texts' size (medians of 3), then each
// search as the window runs it on the filled memory against mossvale-admin
// search of the clear diary, run in this process with its output thrown
// away (medians of 7, the two alternating).
#include "bench/benchdiary.h"
#include "forms/searchrun.h"
#include "store/datacontrol.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/entrydate.h"
#include "store/textmemory.h"
#include "tools/commands/searchcommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Runs = 7;

struct Timing
{
    double firstMs = -1;
    double wholeMs = 0;
    qsizetype hits = 0;
};

Timing timeSearch(const QString &path, const DataKey *key, const QStringList &words,
                  std::shared_ptr<const TextMemory> memory = nullptr)
{
    SearchRun run;
    Timing timing;
    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&run, &SearchRun::found, [&](const QList<FoundEntry> &entries) {
        if (timing.firstMs < 0)
            timing.firstMs = clock.nsecsElapsed() / 1e6;
        timing.hits += entries.size();
    });
    QObject::connect(&run, &SearchRun::finished, &loop, &QEventLoop::quit);
    QObject::connect(&run, &SearchRun::failed, [&](const StoreError &error) {
        std::fprintf(stderr, "mossvale-search-bench: %s\n", error.what());
        loop.quit();
    });
    clock.start();
    run.start(path, key, words, QDate(2026, 12, 13), std::move(memory));
    loop.exec();
    timing.wholeMs = clock.nsecsElapsed() / 1e6;
    return timing;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// One sealed text of `megabytes`, searched for a word it lacks; the search
// is stopped while it is in the middle of that text.
int timeStop(int megabytes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.sql"));
    BenchDiary::create(path, 1, true);
    DataControl password;
    password.setDatabaseName(path);
    password.setRecordSource(DiaryFormat::passwordQuery());
    password.Refresh();
    const std::optional<DataKey> key = password.Recordset().checkPassword(BenchDiary::Password).key;
    {
        Diary diary = Diary::open(path);
        const QByteArray line = QStringLiteral("今天去公园散步, 看见一只鸟。\n").toUtf8();
        QByteArray text;
        text.reserve(qsizetype(megabytes) * 1024 * 1024 + line.size());
        while (text.size() < qsizetype(megabytes) * 1024 * 1024)
            text += line;
        DiaryEntries::Writer(diary, &*key).add(EntryDate(QDate(2026, 12, 1)), text);
    }
    // stop_ms is what Escape waits; ended_ms, when the stopped thread has
    // let go of its last text (what Escape waited before it was let go).
    std::printf("text_mb\tstopped_after_ms\tstop_ms\tended_ms\n");
    for (const int after : {50, 200, 500}) {
        auto run = std::make_unique<SearchRun>();
        run->start(path, &*key, {QStringLiteral("火车")}, QDate(2026, 12, 13));
        QThread::msleep(after);
        QElapsedTimer clock;
        clock.start();
        run->stop();
        const double stopMs = clock.nsecsElapsed() / 1e6;
        run.reset();
        std::printf("%d\t%d\t%.1f\t%.1f\n", megabytes, after, stopMs, clock.nsecsElapsed() / 1e6);
        std::fflush(stdout);
    }
    return 0;
}

// mossvale-admin search, as the command runs it, its output and messages
// sent to /dev/null for the time.
double timeToolSearch(const QString &path, const QStringList &words)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = dup(STDOUT_FILENO);
    const int err = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    QElapsedTimer clock;
    clock.start();
    runSearch({path, words});
    std::fflush(stdout);
    std::fflush(stderr);
    const double ms = clock.nsecsElapsed() / 1e6;
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (const int fd : {out, err, null})
        close(fd);
    return ms;
}

int timeMemory(const QString &clear, const QString &sealed, const DataKey &key, const QList<QStringList> &searches)
{
    auto memory = std::make_shared<TextMemory>();
    std::vector<double> fills;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        memory->fill(sealed, &key);
        while (!memory->isFilled())
            QThread::usleep(200);
        fills.push_back(clock.nsecsElapsed() / 1e6);
    }
    const TextMemory::Size size = memory->size();
    std::printf("fill_ms\tentries\ttext_mb\theld_mb\theld_per_text\n");
    std::printf("%.1f\t%lld\t%.1f\t%.1f\t%.3f\n", median(fills), static_cast<long long>(size.entries),
                size.textBytes / 1e6, size.heldBytes / 1e6, double(size.heldBytes) / double(size.textBytes));

    std::printf("words\tmemory_ms\tmemory_first_ms\ttool_clear_ms\tmemory_per_tool\thits\truns\n");
    for (const QStringList &words : searches) {
        std::vector<double> whole, first, tool;
        qsizetype hits = 0;
        for (int i = 0; i < Runs; ++i) {
            const Timing t = timeSearch(sealed, &key, words, memory);
            whole.push_back(t.wholeMs);
            first.push_back(t.firstMs < 0 ? t.wholeMs : t.firstMs);
            hits = t.hits;
            // The tool has no 那年今日: its columns say 0.
            tool.push_back(words.isEmpty() ? 0 : timeToolSearch(clear, words));
        }
        const QByteArray shown = words.isEmpty() ? QByteArray("(那年今日)") : words.join(u' ').toUtf8();
        std::printf("%s\t%.1f\t%.1f\t%.1f\t%.2f\t%lld\t%d\n", shown.constData(), median(whole), median(first),
                    median(tool), median(tool) > 0 ? median(whole) / median(tool) : 0.0, static_cast<long long>(hits),
                    Runs);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() == 3 && app.arguments().at(1) == QLatin1String("--stop"))
        return timeStop(app.arguments().at(2).toInt());
    const bool inMemory = app.arguments().size() == 4 && app.arguments().at(1) == QLatin1String("--memory");
    const QStringList diaries = app.arguments().mid(inMemory ? 2 : 1);
    if (diaries.size() != 2) {
        std::fprintf(stderr, "usage: mossvale-search-bench [--memory] CLEAR SEALED\n");
        return 2;
    }
    // The key as the password window opens it, once, before any search.
    DataControl password;
    password.setDatabaseName(diaries.at(1));
    password.setRecordSource(DiaryFormat::passwordQuery());
    password.Refresh();
    const std::optional<DataKey> key = password.Recordset().checkPassword(BenchDiary::Password).key;
    if (!key) {
        std::fprintf(stderr, "mossvale-search-bench: the sealed diary does not open with the benchmark's password\n");
        return 1;
    }

    const QList<QStringList> searches = {
        {QStringLiteral("鸟")},                            // one character, in one entry in three
        {QStringLiteral("外婆")},                          // two characters
        {QStringLiteral("NOTEBOOK")},                      // Latin, another case
        {QStringLiteral("公园"), QStringLiteral("river")}, // two words
        {QStringLiteral("第12345天")},                     // one entry, far from the newest
        {QStringLiteral("火车")},                          // nothing
        {},                                                // this day in earlier years
    };
    if (inMemory)
        return timeMemory(diaries.at(0), diaries.at(1), *key, searches);
    std::printf("words\tkind\twhole_ms\tfirst_ms\thits\truns\n");
    for (const QStringList &words : searches) {
        std::vector<double> whole[2], first[2];
        qsizetype hits[2] = {0, 0};
        for (int i = 0; i < Runs; ++i) {
            for (int sealed = 0; sealed < 2; ++sealed) {
                const Timing t = timeSearch(diaries.at(sealed), sealed ? &*key : nullptr, words);
                whole[sealed].push_back(t.wholeMs);
                first[sealed].push_back(t.firstMs < 0 ? t.wholeMs : t.firstMs);
                hits[sealed] = t.hits;
            }
        }
        const QByteArray shown = words.isEmpty() ? QByteArray("(那年今日)") : words.join(u' ').toUtf8();
        for (int sealed = 0; sealed < 2; ++sealed)
            std::printf("%s\t%s\t%.1f\t%.1f\t%lld\t%d\n", shown.constData(), sealed ? "sealed" : "clear",
                        median(whole[sealed]), median(first[sealed]), static_cast<long long>(hits[sealed]), Runs);
        std::fflush(stdout);
    }
    return 0;
}
