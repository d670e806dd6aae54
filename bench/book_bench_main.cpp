// SPDX-License-Identifier: GPL-3.0-or-later
// The lunar date of a day and the diary as a book, timed:
//
//   mossvale-book-bench
//
// lunar: LunarDate::of and the whole line for every day from 1900 to 2100,
// each call timed alone after one pass over them all; then, on a fresh
// thread, one day of every month, none met before; median and 99th
// percentile in microseconds.
// book: a sealed diary of 1,000 days (made in a temporary folder, entries as
// the other benchmarks write them) read with its key and written as a PDF,
// as the main window's Ctrl+Shift+P does; median of 5, in seconds, with the
// reading and the layout apart.
#include "bench/benchdiary.h"
#include "book/diarybook.h"
#include "store/diary.h"
#include "store/lunardate.h"
#include "store/password.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

template<typename Call> void timeEveryDay(const char *name, Call &&call)
{
    const QDate first(1900, 1, 1), last(2100, 12, 31);
    for (QDate day = first; day <= last; day = day.addDays(1)) // warm-up
        call(day);
    std::vector<double> us;
    QElapsedTimer clock;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        clock.start();
        call(day);
        us.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    }
    std::printf("lunar | %s, %zu days 1900-2100 | median %.2f us | p99 %.2f us | goal <= 20 us\n", name, us.size(),
                percentile(us, 0.5), percentile(us, 0.99));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    timeEveryDay("LunarDate::of", [](const QDate &day) { return LunarDate::of(day); });
    timeEveryDay("the whole line (lunarText)", [](const QDate &day) { return lunarText(day); });
    // On a thread of its own, whose months are all new to it: one day of
    // every lunar month, each asked of ICU.
    std::thread([] {
        std::vector<double> us;
        QElapsedTimer clock;
        for (QDate day(1900, 1, 15); day.year() <= 2100; day = day.addDays(day.toJulianDay() % 2 ? 30 : 29)) {
            clock.start();
            (void)LunarDate::of(day);
            us.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
        }
        std::printf("lunar | LunarDate::of, a day of a month not met before, %zu months | median %.2f us | "
                    "p99 %.2f us | goal <= 20 us\n",
                    us.size(), percentile(us, 0.5), percentile(us, 0.99));
    }).join();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.sql"));
    constexpr qint64 Days = 1000;
    BenchDiary::create(path, Days, true);
    Diary diary = Diary::inspect(path);
    const std::optional<DataKey> key = Password::check(diary.passwordRow()->stored, BenchDiary::Password).key;
    if (!key) {
        std::fprintf(stderr, "mossvale-book-bench: the diary does not open with the benchmark's password\n");
        return 1;
    }
    std::vector<double> reading, writing, whole;
    qsizetype bytes = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        const DiaryBook::Book book{DiaryBook::readDays(diary, &*key, {}, {}), {}, {}};
        const double read = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        bytes = DiaryBook::pdf(book, DiaryBook::localePageSize()).size();
        const double all = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        reading.push_back(read);
        writing.push_back(all - read);
        whole.push_back(all);
    }
    std::printf("book | %lld sealed days to PDF (%lld KB) | median %.2f s (reading %.3f s, layout and PDF %.2f s) "
                "| max %.2f s | goal <= 5 s\n",
                static_cast<long long>(Days), static_cast<long long>(bytes / 1024), percentile(whole, 0.5),
                percentile(reading, 0.5), percentile(writing, 0.5), percentile(whole, 1.0));
    return 0;
}
