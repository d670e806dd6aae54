// SPDX-License-Identifier: GPL-3.0-or-later
// How fast mossvale-admin is on a diary of 100,000 days: builds the diary in a
// temporary folder, runs each subcommand through the built program, and
// prints the wall-clock times as a table. Then the same diary encrypted
// (mossvale-admin encrypt, timed too): export and search again, beside the
// figures in the clear. Not a test: it fails nothing.
// Usage: admin_bench [FOLDER]   (default: a temporary folder, removed after)
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryfile.h"
#include "store/password.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Builds the diary through the store library directly, then times the tool only from outside:
// every run goes through `timeRun`, which starts the tool as a process and feeds it standard
// input. Clear-text rows collect in `timings`. The encrypted copy's rows collect in `pairs`, each
// looking up its clear-text figure by operation name, so both parts must use identical names. Both
// tables are printed at the end, and the exit code is 1 when any row failed. Days is both
// `buildDiary`'s loop count and the divisor of the per-entry average.
constexpr int Days = 100000;
// Searches, the --help start-up and the wrong-password unlock each run this many times and report
// the median; an odd count such as 7 gives a single middle value, the 4th.
constexpr int SearchRepeats = 7;

// A build-time define holding the tool's path; every timed run starts it.
const QString Admin = QStringLiteral(MOSSVALE_ADMIN);

// A day's text: a few Chinese sentences with some Latin words among them,
// about 150 to 450 characters, reproducible from the day's number.
QString entryText(int day)
{
    static const QString han
        = QStringLiteral("今天天气很好我们去公园散步看见湖边的柳树和飞过的鸟晚上读书写字心里安静明天还要早起工作"
                         "朋友来信说城里下雪了街上的人都穿着厚衣服孩子们在院子里堆雪人妈妈做了饺子大家一起吃饭"
                         "山上的风很大云走得很快雨后的空气里有泥土的味道路边开满了小花远处传来钟声时间过得真快");
    static const QStringList latin = {QStringLiteral("Hello"),    QStringLiteral("coffee"), QStringLiteral("Berlin"),
                                      QStringLiteral("meeting"),  QStringLiteral("Qt"),     QStringLiteral("rain"),
                                      QStringLiteral("notebook"), QStringLiteral("Sunday"), QStringLiteral("Café")};
    // The seed depends on the day's number alone, so a day yields the same text on every run;
    // bounded(n) draws from 0 to n-1.
    QRandomGenerator random(static_cast<quint32>(day) * 2654435761u);
    QString text;
    // bounded(6) gives 0 to 5, so each day has 3 to 8 sentences; below, bounded(40) gives 15 to 54
    // characters per sentence, each drawn from anywhere in `han`.
    const int sentences = 3 + random.bounded(6);
    for (int s = 0; s < sentences; ++s) {
        const int length = 15 + random.bounded(40);
        for (int i = 0; i < length; ++i)
            text += han[random.bounded(han.size())];
        // On average one sentence in three gets a Latin word between spaces, and one in four ends
        // with a line break, so the Latin searches such as coffee and CAFÉ have words to match.
        if (random.bounded(3) == 0)
            text += u' ' + latin[random.bounded(latin.size())] + u' ';
        text += QStringLiteral("。");
        if (random.bounded(4) == 0)
            text += u'\n';
    }
    // Days whose number is a multiple of 997 carry the marker phrase: among days 0 to 99,999 that
    // is 101 days (0, 997, … 99,703). The 鹤, 鹤鸣 and mossvale searches look for this phrase.
    if (day % 997 == 0)
        text += QStringLiteral(" Mossvale 鹤鸣");
    return text;
}

// Returns the number of characters written, for the table's heading.
qint64 buildDiary(const QString &path)
{
    // Counts QString size, that is UTF-16 units; each character of `han` is one unit.
    qint64 characters = 0;
    // Made with the same password that PasswordLine later types to the tool on the encrypted copy.
    DiaryFile::createPlain(path, Password::hash(QStringLiteral("secret")));
    Diary diary = Diary::open(path);
    // A single transaction covers all the writes and is committed once after the loop.
    Diary::Transaction transaction(diary);
    DiaryEntries::Writer writer(diary);
    // Counted back from the fixed end date, so that day Days-1 lands exactly on it.
    const QDate first = QDate(2026, 12, 13).addDays(-(Days - 1));
    for (int day = 0; day < Days; ++day) {
        const QString text = entryText(day);
        characters += text.size();
        writer.add(EntryDate(first.addDays(day)), text.toUtf8());
    }
    transaction.commit();
    return characters;
}

// One row of the first table; a false `ok` adds FAILED after the operation's name.
struct Timing
{
    QString operation;
    double seconds;
    QString note;
    bool ok;
};

// The password of both diaries, given on standard input as to the tool.
const QByteArray PasswordLine = QByteArrayLiteral("secret\n");

// Times one run from process start to exit, start-up included, and waitForFinished(-1) never cuts
// a run short. The input is written and the write channel closed before waiting, so a tool reading
// a password sees end of input after the line. `ok` is false for a crash as well as for a non-zero
// exit code.
double timeRun(const QStringList &arguments, bool *ok, QByteArray *out = nullptr, const QByteArray &input = {})
{
    // What the last run wrote reaches the disk first, so that its writing
    // back is not timed as part of this run.
    ::sync();
    QProcess process;
    // Separate channels keep standard error out of `out`, so a search's hit count counts only
    // standard output lines.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(Admin, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    // Taken before the output is read, so reading it is not timed; nanoseconds give
    // sub-millisecond resolution.
    const double seconds = clock.nsecsElapsed() / 1e9;
    const QByteArray output = process.readAllStandardOutput();
    if (out)
        *out = output;
    *ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(arguments.join(u' ')),
                     process.readAllStandardError().constData());
    return seconds;
}

// Sorts its own copy of the values and takes index size/2: the middle one for 7 values, the upper
// of the middle two for an even count.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Decimal megabytes with one decimal: 12,345,678 bytes prints as "12.3 MB".
QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // With a folder named on the command line the diary and exports stay there.
    QTemporaryDir temporary;
    // With no folder argument, everything goes into `temporary`, which is removed when main
    // returns.
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    if (argc > 1 && !QDir().mkpath(dir.path()))
        return 1;
    const QString diary = dir.filePath(QStringLiteral("data.sql"));
    // Prepended to each subcommand's arguments so that each one works on the built diary.
    const QStringList db = {QStringLiteral("--db"), diary};

    std::fprintf(stderr, "Building a diary of %d days...\n", Days);
    QElapsedTimer clock;
    clock.start();
    const qint64 characters = buildDiary(diary);
    std::fprintf(stderr, "built in %.1f s, %s\n", clock.elapsed() / 1000.0,
                 qPrintable(megabytes(QFileInfo(diary).size())));

    QList<Timing> timings;
    bool ok = false;
    // Captures `ok` by reference: each call overwrites the shared flag, and the row copies it at
    // once.
    auto record = [&](const QString &operation, const QStringList &arguments, const QString &note = {}) {
        const double seconds = timeRun(arguments, &ok);
        timings.append({operation, seconds, note, ok});
    };

    for (const QString &format : {QStringLiteral("markdown"), QStringLiteral("json"), QStringLiteral("text")}) {
        const QString out = dir.filePath(QStringLiteral("export-") + format);
        record(QStringLiteral("export --format ") + format,
               QStringList{QStringLiteral("export")} + db
                   + QStringList{QStringLiteral("--format"), format, QStringLiteral("--out"), out});
        // An export may be a single file or a folder. A folder's count includes "." and "..",
        // hence the minus 2: a listing of 100,002 entries reads "100000 files".
        if (QFileInfo(out).isFile())
            timings.last().note = megabytes(QFileInfo(out).size());
        else
            timings.last().note = QStringLiteral("%1 files").arg(QDir(out).count() - 2);
    }

    const QList<QPair<QString, QString>> imports = {{QStringLiteral("json"), QStringLiteral("export-json")},
                                                    {QStringLiteral("markdown"), QStringLiteral("export-markdown")},
                                                    {QStringLiteral("text folder"), QStringLiteral("export-text")}};
    // Each import goes into a fresh plain diary of its own. The json and markdown exports are
    // renamed in place to get their ending; the text export stays a folder.
    for (const auto &[name, source] : imports) {
        const QString fresh = dir.filePath(QStringLiteral("fresh-") + source + QStringLiteral(".sql"));
        DiaryFile::createPlain(fresh, Password::hash(QStringLiteral("secret")));
        QString path = dir.filePath(source);
        if (name == QLatin1String("json") || name == QLatin1String("markdown")) {
            // import tells the formats apart by the file's ending
            const QString named
                = path + (name == QLatin1String("json") ? QStringLiteral(".json") : QStringLiteral(".md"));
            QFile::rename(path, named);
            path = named;
        }
        record(QStringLiteral("import ") + name + QStringLiteral(" into a new diary"),
               {QStringLiteral("import"), QStringLiteral("--db"), fresh, path});
    }
    // Uses the name that the rename above gave the json export. Importing it into the built diary,
    // which already holds every one of those days, times the conflict path.
    record(QStringLiteral("import json, every day a conflict (skip)"),
           QStringList{QStringLiteral("import")} + db + QStringList{dir.filePath(QStringLiteral("export-json.json"))});

    const QList<QPair<QString, QStringList>> searches = {
        {QStringLiteral("search 鹤 (one character)"), {QStringLiteral("鹤")}},
        {QStringLiteral("search 鹤鸣 (two characters)"), {QStringLiteral("鹤鸣")}},
        {QStringLiteral("search mossvale (Latin, any case)"), {QStringLiteral("mossvale")}},
        {QStringLiteral("search 公园 coffee (two words)"), {QStringLiteral("公园"), QStringLiteral("coffee")}},
        {QStringLiteral("search CAFÉ (Latin beyond ASCII)"), {QStringLiteral("CAFÉ")}},
    };
    for (const auto &[name, words] : searches) {
        QList<double> runs;
        QByteArray out;
        bool allOk = true;
        // `out` keeps only the last run's output, so the hit count comes from that run; `allOk`
        // turns false if any of the runs failed.
        for (int i = 0; i < SearchRepeats; ++i) {
            runs << timeRun(QStringList{QStringLiteral("search")} + db + words, &ok, &out);
            allOk = allOk && ok;
        }
        timings.append({name, median(runs),
                        QStringLiteral("%1 hits, median of %2").arg(out.count('\n')).arg(SearchRepeats), allOk});
    }
    // `--help` needs no diary, so these runs give the start-up cost that every other row includes;
    // the row is recorded as succeeded whatever `ok` holds.
    QList<double> idle;
    for (int i = 0; i < SearchRepeats; ++i)
        idle << timeRun({QStringLiteral("--help")}, &ok);
    timings.append({QStringLiteral("start-up alone (--help)"), median(idle), QStringLiteral("median"), true});

    record(QStringLiteral("stats"), QStringList{QStringLiteral("stats")} + db);
    record(QStringLiteral("stats --heatmap"),
           QStringList{QStringLiteral("stats")} + db
               + QStringList{QStringLiteral("--heatmap"), dir.filePath(QStringLiteral("year.png"))});
    record(QStringLiteral("verify"), QStringList{QStringLiteral("verify")} + db);
    record(QStringLiteral("backup"),
           QStringList{QStringLiteral("backup")} + db
               + QStringList{QStringLiteral("--to"), dir.filePath(QStringLiteral("backups"))});

    // The same diary encrypted: export and search, beside the figures in the clear.
    const QDir sealedDir(dir.filePath(QStringLiteral("sealed")));
    QDir().mkpath(sealedDir.path());
    const QString sealedDiary = sealedDir.filePath(QStringLiteral("data.sql"));
    // The encrypted figures come from a copy of the built diary, so encrypting leaves the clear
    // diary as it was.
    QFile::copy(diary, sealedDiary);
    const QStringList sealedDb = {QStringLiteral("--db"), sealedDiary};
    struct Pair
    {
        QString operation;
        double plain;
        double sealed;
        bool ok;
    };
    QList<Pair> pairs;
    const double encryptSeconds
        = timeRun(QStringList{QStringLiteral("encrypt")} + sealedDb, &ok, nullptr, PasswordLine);
    // Encrypt has no clear-text counterpart; a plain figure of 0 makes the second table print
    // dashes.
    pairs.append({QStringLiteral("encrypt"), 0, encryptSeconds, ok});
    // A linear search of `timings` by operation name, giving 0.0 when no row matches; the export
    // and search names below are built exactly as in the clear-text part.
    auto plainSeconds = [&](const QString &operation) {
        for (const Timing &t : std::as_const(timings)) {
            if (t.operation == operation)
                return t.seconds;
        }
        return 0.0;
    };
    for (const QString &format : {QStringLiteral("markdown"), QStringLiteral("json"), QStringLiteral("text")}) {
        const QString operation = QStringLiteral("export --format ") + format;
        const double seconds = timeRun(QStringList{QStringLiteral("export")} + sealedDb
                                           + QStringList{QStringLiteral("--format"), format, QStringLiteral("--out"),
                                                         sealedDir.filePath(QStringLiteral("export-") + format)},
                                       &ok, nullptr, PasswordLine);
        pairs.append({operation, plainSeconds(operation), seconds, ok});
    }
    // What every command on the encrypted diary pays before it reads a text:
    // start-up, the opening, and Argon2id on the password (here a wrong one,
    // which fails right after).
    QList<double> unlockRuns;
    for (int i = 0; i < SearchRepeats; ++i)
        unlockRuns << timeRun(QStringList{QStringLiteral("search")} + sealedDb + QStringList{QStringLiteral("鹤")}, &ok,
                              nullptr, QByteArrayLiteral("wrong\n"));
    // The wrong password must fail, so the row is marked good when `ok` is false; it reflects only
    // the last of the runs.
    pairs.append({QStringLiteral("unlock alone (a wrong password)"), 0, median(unlockRuns), !ok});
    for (const auto &[name, words] : searches) {
        QList<double> runs;
        bool allOk = true;
        for (int i = 0; i < SearchRepeats; ++i) {
            // Each run types the right password; hits are not counted here.
            runs << timeRun(QStringList{QStringLiteral("search")} + sealedDb + words, &ok, nullptr, PasswordLine);
            allOk = allOk && ok;
        }
        pairs.append({name, plainSeconds(name), median(runs), allOk});
    }

    // `characters / Days` is integer division, so the average is truncated.
    std::printf("mossvale-admin on a diary of %d days: %s, %lld characters of text (%lld per entry on average)\n\n",
                Days, qPrintable(megabytes(QFileInfo(diary).size())), characters, characters / Days);
    std::printf("| %-42s | %9s | %-28s |\n", "operation", "seconds", "note");
    // Each dash run is the column's width plus its two padding spaces (42+2, 9+2, 28+2), making a
    // Markdown separator row.
    std::printf("|%s|%s|%s|\n", QByteArray(44, '-').constData(), QByteArray(11, '-').constData(),
                QByteArray(30, '-').constData());
    bool allOk = true;
    for (const Timing &t : timings) {
        std::printf("| %-42s | %9.3f | %-28s |\n",
                    qPrintable(t.operation + (t.ok ? QString() : QStringLiteral(" FAILED"))), t.seconds,
                    qPrintable(t.note));
        allOk = allOk && t.ok;
    }
    std::printf("\nThe same diary encrypted (%s; search rows are medians of %d), beside the figures above\n\n",
                qPrintable(megabytes(QFileInfo(sealedDiary).size())), SearchRepeats);
    std::printf("| %-42s | %9s | %9s | %7s |\n", "operation", "clear s", "sealed s", "ratio");
    std::printf("|%s|%s|%s|%s|\n", QByteArray(44, '-').constData(), QByteArray(11, '-').constData(),
                QByteArray(11, '-').constData(), QByteArray(9, '-').constData());
    for (const Pair &p : pairs) {
        const QString operation = p.operation + (p.ok ? QString() : QStringLiteral(" FAILED"));
        // The ratio is printed only when there is a clear figure: 0.500 clear and 1.250 sealed
        // print 2.50.
        if (p.plain > 0)
            std::printf("| %-42s | %9.3f | %9.3f | %7.2f |\n", qPrintable(operation), p.plain, p.sealed,
                        p.sealed / p.plain);
        else
            std::printf("| %-42s | %9s | %9.3f | %7s |\n", qPrintable(operation), "-", p.sealed, "-");
        allOk = allOk && p.ok;
    }
    // Failures in either table make the exit code 1.
    return allOk ? 0 : 1;
}
