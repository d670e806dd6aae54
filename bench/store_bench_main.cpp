// SPDX-License-Identifier: GPL-3.0-or-later
// The store as the windows use it, timed on big diaries:
//
//   mossvale-store-bench DIARY...
//
// For each diary (made by mossvale-bench-diary) it times, through the same
// record source calls as the windows:
//   open       a new record source's first Refresh (the password window at
//              start, the new entry window at each opening)
//   load       the go label: the day's query, Refresh, BOF/EOF, field yz
//   load-none  the same for a day without an entry
//   marks      the calendar's marks: the days with an entry among the six
//              weeks a month page shows, from the date index
//   next, previous  the next and the previous day with an entry (Ctrl+PageDown,
//              Ctrl+PageUp), from the date index
//   overwrite  the modify label: Edit, yz, Update, Refresh
//   delete     the delete label: Delete, Refresh
//   save       the new entry window's save button: the day's query, Refresh,
//              BOF/EOF, AddNew, yz, date, Update (it puts back the deleted day
//              with its first text)
//   seal       the password window's first right password on a diary kept in
//              the clear: the password checked and the diary sealed as a
//              whole (a checked copy renamed into place), on a fresh copy of
//              the diary each time (plain diaries of at most 100,000 days)
//   check      what the windows ask before every read and change: whether
//              the file their two record sources have open is still the one
//              at the diary's path
//   follow     the same after a byte copy of the diary was renamed over it,
//              as a sync service puts a file in place: the new file opened
//              and checked, the key tried on it, both record sources reopened
//   password   the password label: the old password checked, then changed
//              (to itself), every text sealed anew in a sealed diary (at
//              most 100,000 days: a change takes seconds)
// The password is checked once first, as the password window does, so that a
// sealed diary's texts open. It prints one line per step: days, step, median and 99th percentile in
// microseconds, samples. Each diary is left with the same days and texts.
#include "bench/benchdiary.h"
#include "store/datacontrol.h"
#include "store/datetext.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int OpenSamples = 5;
constexpr int LoadSamples = 2000;
constexpr int WriteSamples = 200;
constexpr int PasswordSamples = 3;
constexpr qint64 PasswordDaysAtMost = 100000;
constexpr int SealSamples = 3;

class Samples
{
public:
    template<typename Step> void time(Step &&step)
    {
        const auto started = Clock::now();
        step();
        m_micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    }

    void print(qint64 days, const char *name)
    {
        std::sort(m_micros.begin(), m_micros.end());
        const auto rank = [&](double fraction) {
            const size_t index = static_cast<size_t>(fraction * static_cast<double>(m_micros.size()) + 0.999999);
            return m_micros.at(std::clamp<size_t>(index, 1, m_micros.size()) - 1);
        };
        std::printf("%lld\t%s\t%.1f\t%.1f\t%zu\n", static_cast<long long>(days), name, rank(0.5), rank(0.99),
                    m_micros.size());
        std::fflush(stdout);
    }

private:
    std::vector<double> m_micros;
};

QString dayQuery(const QDate &day)
{
    return DiaryFormat::dayQuery(DateText::fromDate(day));
}

// The go label's store work; returns whether the day has an entry.
bool loadDay(DataControl &data, const QDate &day, QString &text)
{
    data.setRecordSource(dayQuery(day));
    data.Refresh();
    OpenResult &entry = data.Recordset();
    if (entry.BOF() || entry.EOF_())
        return false;
    text = entry.Fields(QLatin1String(DiaryFormat::TextField)).Value().toString();
    return true;
}

qint64 countDays(const QString &path)
{
    Diary diary = Diary::inspect(path);
    return DiaryEntries::count(diary);
}

// A byte copy of the diary renamed over it, as a sync service puts a file in
// place: the same days and texts in another file.
void replaceByCopy(const QString &path)
{
    const QString copy = path + QStringLiteral(".arriving");
    QFile::remove(copy);
    if (!QFile::copy(path, copy)
        || std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("cannot put a copy in the diary's place");
}

void benchSealing(const QString &path, qint64 days)
{
    const QString copy = path + QStringLiteral(".sealing");
    Samples seal;
    for (int i = 0; i < SealSamples; ++i) {
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            throw std::runtime_error("cannot copy the diary for sealing");
        seal.time([&] {
            DataControl data1; // the password window's
            data1.setDatabaseName(copy);
            data1.setRecordSource(DiaryFormat::passwordQuery());
            data1.Refresh();
            OpenResult &admin = data1.Recordset();
            if (!admin.checkPassword(BenchDiary::Password).matched)
                throw std::runtime_error("the diary does not open with the benchmark's password");
            admin.encryptDiary(BenchDiary::Password);
        });
    }
    QFile::remove(copy);
    seal.print(days, "seal");
}

void benchDiary(const QString &path)
{
    const qint64 days = countDays(path);
    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<qint64> anyDay(0, days - 1);
    QString text;

    Samples open;
    for (int i = 0; i < OpenSamples; ++i) {
        open.time([&] {
            DataControl fresh;
            fresh.setDatabaseName(path);
            fresh.setRecordSource(DiaryFormat::passwordQuery());
            fresh.Refresh();
        });
    }
    open.print(days, "open");

    DataControl data1; // the main window's
    data1.setDatabaseName(path);
    data1.setRecordSource(DiaryFormat::passwordQuery());
    data1.Refresh();
    // The key the password opens, kept in one place and lent to every record
    // source, as the main window keeps it.
    Password::Check check = data1.Recordset().checkPassword(BenchDiary::Password);
    if (!check.matched)
        throw std::runtime_error("the diary does not open with the benchmark's password");
    // Nothing for a diary kept in the clear.
    std::optional<DataKey> key = std::move(check.key);
    const auto lent = [&key] { return key ? &*key : nullptr; };
    data1.useKey(lent());
    if (!key && days <= PasswordDaysAtMost)
        benchSealing(path, days);

    Samples load;
    for (int i = 0; i < LoadSamples; ++i) {
        const QDate day = BenchDiary::FirstDay.addDays(anyDay(random));
        bool found = false;
        load.time([&] { found = loadDay(data1, day, text); });
        if (!found)
            throw std::runtime_error("a day of the diary has no entry");
    }
    load.print(days, "load");

    Samples loadNone;
    for (int i = 0; i < LoadSamples; ++i) {
        const QDate day = BenchDiary::FirstDay.addDays(days + anyDay(random));
        bool found = true;
        loadNone.time([&] { found = loadDay(data1, day, text); });
        if (found)
            throw std::runtime_error("a day after the diary's last has an entry");
    }
    loadNone.print(days, "load-none");

    Samples marks, next, previous;
    for (int i = 0; i < LoadSamples; ++i) {
        const QDate day = BenchDiary::FirstDay.addDays(anyDay(random));
        const QDate first(day.year(), day.month(), 1);
        qsizetype marked = 0;
        marks.time([&] { marked = data1.daysWithEntries(first.addDays(-6), first.addDays(35)).size(); });
        if (marked == 0)
            throw std::runtime_error("a month of the diary has no marks");
        std::optional<QDate> after, before;
        next.time([&] { after = data1.dayWithEntryAfter(day); });
        previous.time([&] { before = data1.dayWithEntryBefore(day); });
        if (after && *after != day.addDays(1))
            throw std::runtime_error("the next day with an entry is not the next day");
        if (before && *before != day.addDays(-1))
            throw std::runtime_error("the previous day with an entry is not the day before");
    }
    marks.print(days, "marks");
    next.print(days, "next");
    previous.print(days, "previous");

    DataControl form2Data1; // the new entry window's
    form2Data1.useKey(lent());
    form2Data1.setDatabaseName(path);
    form2Data1.setRecordSource(DiaryFormat::entriesQuery());
    form2Data1.Refresh();

    Samples overwrite, remove, save;
    for (int i = 0; i < WriteSamples; ++i) {
        const qint64 index = anyDay(random);
        const QDate day = BenchDiary::FirstDay.addDays(index);
        const QString original = BenchDiary::entryText(index);
        // A text that differs from the stored one: an unchanged row is not written at all.
        const QString changed = original + QStringLiteral(" 改过");
        if (!loadDay(data1, day, text))
            throw std::runtime_error("a day of the diary has no entry");
        overwrite.time([&] {
            OpenResult &entry = data1.Recordset();
            entry.Edit();
            entry.Fields(QLatin1String(DiaryFormat::TextField)).setValue(changed);
            entry.Update();
            data1.Refresh();
        });
        remove.time([&] {
            data1.Recordset().Delete();
            data1.Refresh();
        });
        save.time([&] {
            form2Data1.setDatabaseName(path);
            form2Data1.setRecordSource(dayQuery(day));
            form2Data1.Refresh();
            OpenResult &today = form2Data1.Recordset();
            if (!(today.BOF() || today.EOF_()))
                throw std::runtime_error("a deleted day still has an entry");
            today.AddNew();
            today.Fields(QLatin1String(DiaryFormat::TextField)).setValue(original);
            today.Fields(QLatin1String(DiaryFormat::DateField)).setValue(day.startOfDay());
            today.Update();
        });
    }
    overwrite.print(days, "overwrite");
    remove.print(days, "delete");
    save.print(days, "save");

    Samples sameFile;
    for (int i = 0; i < LoadSamples; ++i)
        sameFile.time([&] {
            if (data1.fileReplaced() || form2Data1.fileReplaced())
                throw std::runtime_error("the diary was replaced under the benchmark");
        });
    sameFile.print(days, "check");

    Samples follow;
    for (int i = 0; i < OpenSamples; ++i) {
        replaceByCopy(path);
        follow.time([&] {
            if (!data1.fileReplaced())
                throw std::runtime_error("a file renamed over the diary went unseen");
            DataControl arrived;
            arrived.useKey(lent());
            arrived.setDatabaseName(path);
            arrived.setRecordSource(DiaryFormat::passwordQuery());
            arrived.Refresh();
            if (!arrived.sameKeyAs(data1))
                throw std::runtime_error("the key does not open a byte copy of its diary");
            data1.reopen();
            form2Data1.reopen();
        });
    }
    follow.print(days, "follow");

    if (days > PasswordDaysAtMost)
        return;
    DataControl data2; // the main window's password record source
    data2.useKey(lent());
    data2.setDatabaseName(path);
    data2.setRecordSource(DiaryFormat::passwordQuery());
    data2.Refresh();
    Samples password;
    for (int i = 0; i < PasswordSamples; ++i) {
        password.time([&] {
            if (!data2.Recordset().checkPassword(BenchDiary::Password).matched)
                throw std::runtime_error("the password no longer opens the diary");
            key = data2.Recordset().setPassword(BenchDiary::Password);
        });
    }
    password.print(days, "password");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList diaries = app.arguments().mid(1);
    if (diaries.isEmpty()) {
        std::fprintf(stderr, "usage: mossvale-store-bench DIARY...\n");
        return 2;
    }
    std::printf("days\tstep\tmedian_us\tp99_us\tsamples\n");
    try {
        for (const QString &diary : diaries)
            benchDiary(diary);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "mossvale-store-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
