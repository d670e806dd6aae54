// SPDX-License-Identifier: GPL-3.0-or-later
// The merge of two copies and what the change record costs, timed:
//
//   mossvale-merge-bench [DAYS [CHANGED]]
//
// In a temporary folder it makes a sealed diary of DAYS days (100,000), two
// byte copies of it, and changes CHANGED days (1,000) in the second on a
// machine of its own. It prints, in milliseconds or as a share:
//   key       opening the diary's key from its password (Argon2id), apart
//   merge     the second copy merged into the first, the copies opened
//             included (median of 3, each on fresh copies)
//   merge, other key  the same after the second copy's password changed, so
//             that every text of both is opened
//   save      a day's text overwritten as the windows do (a transaction, the
//             text sealed, the change record), against the same without the
//             record, as a release before it saves (median of 200 each,
//             taken in turns)
//   size      the file with its change record against the same without it,
//             both vacuumed
#include "bench/benchdiary.h"
#include "store/diary.h"
#include "store/diaryencryption.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/diarymerge.h"
#include "store/entryseal.h"
#include "store/journalreplay.h"
#include "store/keyenvelope.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void copyOver(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy the diary");
}

DataKey keyOf(const QString &path, const QString &password)
{
    Diary diary = Diary::inspect(path);
    std::optional<DataKey> key = KeyEnvelope::open(diary.passwordRow()->stored.toString(), password);
    if (!key)
        throw std::runtime_error("the diary's password does not open it");
    return std::move(*key);
}

// Every `step`-th day of the diary gets a new text, on the machine whose state
// folder is `state`.
void changeDays(const QString &path, const DataKey &key, qint64 days, qint64 changed, const QString &state)
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    Diary diary = Diary::open(path);
    Diary::Transaction transaction(diary);
    DiaryEntries::Writer rows(diary, &key);
    const qint64 step = std::max<qint64>(1, days / changed);
    for (qint64 i = 0; i < changed; ++i) {
        const EntryDate day(BenchDiary::FirstDay.addDays(i * step));
        const std::optional<DiaryEntries::Row> row = rows.firstOf(day);
        rows.setText(row->row, row->storedDate, (BenchDiary::entryText(i * step) + QStringLiteral(" 改过")).toUtf8());
    }
    transaction.commit();
}

// The look at this machine's journal that the window takes after the
// password and at each replaced file, with an item for every one of `days`
// days: on the file they went into (read and passed over), and once a byte
// copy of it took its place (every day compared, all found held, dropped).
void journalLooks(const QString &base, const QString &scratch, const DataKey &key, qint64 days, const QString &state)
{
    copyOver(base, scratch);
    changeDays(scratch, key, days, days, state);
    const auto look = [&](const char *what) {
        Diary diary = Diary::open(scratch);
        const Clock::time_point start = Clock::now();
        const DiaryMerge::Report report = JournalReplay::bringBack(diary, &key);
        std::printf("journal of %lld items, %s: %.1f ms%s\n", static_cast<long long>(days), what, msSince(start),
                    report.changesAnything() ? " (put something back: wrong)" : "");
    };
    look("on the file they went into");
    const QString copy = scratch + QStringLiteral(".copy");
    copyOver(scratch, copy);
    QFile::remove(scratch);
    QFile::rename(copy, scratch);
    look("the file replaced by a copy that holds them");
}

double timeMerge(const QString &base, const QString &other, const QString &ours, const QString &theirs,
                 const DataKey &ourKey, const DataKey &theirKey, qint64 expected)
{
    std::vector<double> runs;
    for (int run = 0; run < 3; ++run) {
        copyOver(base, ours);
        copyOver(other, theirs);
        const Clock::time_point start = Clock::now();
        const std::clock_t cpu = std::clock();
        Diary our = Diary::open(ours);
        Diary their = Diary::inspect(theirs);
        const DiaryMerge::Report report = DiaryMerge::merge(our, &ourKey, their, &theirKey, false);
        runs.push_back(msSince(start));
        std::printf("  run %d: %.1f ms, CPU %.1f ms\n", run + 1, runs.back(),
                    1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC);
        if (report.updated.size() != expected)
            throw std::runtime_error("the merge did not update the changed days");
    }
    return median(runs);
}

void saves(const QString &path, const DataKey &key, qint64 days)
{
    Diary diary = Diary::open(path);
    DiaryEntries::Writer rows(diary, &key);
    std::vector<double> withRecord, without;
    for (int i = 0; i < 200; ++i) {
        const EntryDate day(BenchDiary::FirstDay.addDays((i * 7919) % days));
        const QByteArray text = (BenchDiary::entryText(i) + QStringLiteral(" 又改")).toUtf8();
        const std::optional<DiaryEntries::Row> row = rows.firstOf(day);
        Clock::time_point start = Clock::now();
        {
            Diary::Transaction transaction(diary);
            rows.setText(row->row, row->storedDate, text);
            transaction.commit();
        }
        withRecord.push_back(msSince(start));
        start = Clock::now();
        {
            // As a release before the record saves: the sealed text alone.
            Diary::Transaction transaction(diary);
            const DataKey::Access access(key);
            const QByteArray sealed = EntrySeal::seal(access, text, *row->storedDate);
            SQLite::Statement update(diary.connection(), DiaryFormat::setText());
            update.bind(1, sealed.constData(), int(sealed.size()));
            update.bind(2, static_cast<int64_t>(row->row));
            update.exec();
            transaction.commit();
        }
        without.push_back(msSince(start));
    }
    const double a = median(withRecord), b = median(without);
    std::printf("save: with the record %.3f ms, without %.3f ms (median of 200): +%.1f %% (goal <= 5 %%)\n", a, b,
                (a / b - 1) * 100);
}

void sizes(const QString &path, const QString &scratch)
{
    copyOver(path, scratch);
    {
        SQLite::Database db(scratch.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("VACUUM");
    }
    const qint64 with = QFileInfo(scratch).size();
    {
        SQLite::Database db(scratch.toStdString(), SQLite::OPEN_READWRITE);
        db.exec(std::string("DROP TABLE ") + DiaryFormat::ChangeTable);
        db.exec("VACUUM");
    }
    const qint64 without = QFileInfo(scratch).size();
    std::printf("size: with the record %lld bytes, without %lld bytes: +%.1f %% (goal <= 10 %%)\n",
                static_cast<long long>(with), static_cast<long long>(without), (double(with) / without - 1) * 100);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 days = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100000;
    const qint64 changed = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1000;
    QTemporaryDir folder, machineA, machineB, machineC;
    const QString base = folder.filePath(QStringLiteral("base.sql"));
    const QString other = folder.filePath(QStringLiteral("other.sql"));
    const QString otherKeyed = folder.filePath(QStringLiteral("other-keyed.sql"));
    const QString ours = folder.filePath(QStringLiteral("ours.sql"));
    const QString theirs = folder.filePath(QStringLiteral("theirs.sql"));
    try {
        qputenv("XDG_STATE_HOME", QFile::encodeName(machineA.path()));
        std::printf("making a sealed diary of %lld days...\n", static_cast<long long>(days));
        std::fflush(stdout);
        BenchDiary::create(base, days, true);

        Clock::time_point start = Clock::now();
        const DataKey key = keyOf(base, BenchDiary::Password);
        std::printf("key: %.1f ms (Argon2id, apart from the merge)\n", msSince(start));

        copyOver(base, other);
        changeDays(other, key, days, changed, machineC.path());
        qputenv("XDG_STATE_HOME", QFile::encodeName(machineB.path()));
        std::printf("merge, %lld days, %lld changed: %.1f ms (median of 3; goal <= 2000 ms)\n",
                    static_cast<long long>(days), static_cast<long long>(changed),
                    timeMerge(base, other, ours, theirs, key, key, changed));

        // The other machine changed its password before it changed its days.
        copyOver(base, otherKeyed);
        DiaryEncryption::NewKey fresh = DiaryEncryption::newKey(QStringLiteral("other"));
        {
            Diary diary = Diary::open(otherKeyed);
            Diary::Transaction transaction(diary);
            DiaryEncryption::sealUnder(diary, &key, fresh);
            transaction.commit();
        }
        changeDays(otherKeyed, fresh.key, days, changed, machineC.path());
        qputenv("XDG_STATE_HOME", QFile::encodeName(machineB.path()));
        std::printf("merge, other key, %lld days, %lld changed: %.1f ms (median of 3)\n", static_cast<long long>(days),
                    static_cast<long long>(changed),
                    timeMerge(base, otherKeyed, ours, theirs, key, fresh.key, changed));

        copyOver(base, ours);
        saves(ours, key, days);
        sizes(base, theirs);
        QTemporaryDir machineD;
        journalLooks(base, theirs, key, days, machineD.path());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "mossvale-merge-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
