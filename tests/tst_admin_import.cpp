// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin import before sources that are not what they seem: links,
// pipes, huge files, files cut short while they are read, names that hold
// terminal control characters.
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList importInto(const TestDiary &diary, const QString &source)
{
    return {QStringLiteral("import"), QStringLiteral("--db"), diary.path(), source};
}

} // namespace

class TestAdminImport : public QObject
{
    Q_OBJECT

private slots:
    // A day's name on something that is no regular file is listed as skipped:
    // never followed, never waited on.
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to a file outside") << QStringLiteral("link");
        QTest::newRow("a link to a day file beside it") << QStringLiteral("inner link");
        QTest::newRow("a pipe") << QStringLiteral("pipe");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }
    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, kind);
        TestDiary diary;
        QTemporaryDir source;
        QTemporaryDir outside;
        writeBytes(source.filePath(QStringLiteral("2026-03-01.txt")), "一个普通的文件");
        const QString odd = source.filePath(QStringLiteral("2026-03-02.txt"));
        const QString secret = outside.filePath(QStringLiteral("secret"));
        writeBytes(secret, "somebody else's file");
        if (kind == QLatin1String("link"))
            QCOMPARE(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(odd).constData()), 0);
        else if (kind == QLatin1String("inner link"))
            QCOMPARE(::symlink("2026-03-01.txt", QFile::encodeName(odd).constData()), 0);
        else if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(odd));

        const AdminRun run = runAdmin(importInto(diary, source.path()));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QLatin1String("skipped 2026-03-02.txt")), qPrintable(run.err));
        QCOMPARE(storedRows(diary.path()),
                 (StoredRows{{QStringLiteral("2026-03-01 00:00:00"), QStringLiteral("一个普通的文件")}}));
    }

    // An entry larger than the limit stops the import, which changes nothing.
    void anEntryPastTheSizeLimitIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("day file") << QStringLiteral("days/2026-03-01.txt");
        QTest::newRow("json") << QStringLiteral("diary.json");
    }
    void anEntryPastTheSizeLimitIsRefused()
    {
        QFETCH(QString, name);
        TestDiary diary;
        diary.addEntry(QDate(2026, 1, 1), QStringLiteral("原有"));
        const StoredRows before = storedRows(diary.path());
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("days")));
        writeBytes(dir.filePath(QStringLiteral("days/2026-02-01.txt")), "small");
        const QByteArray huge(16 * 1024 * 1024 + 1, 'a');
        writeBytes(dir.filePath(name),
                   name.endsWith(QLatin1String(".json"))
                       ? "{\"entries\": [{\"date\": \"2026-03-01\", \"text\": \"" + huge + "\"}]}"
                       : huge);
        const QString source = dir.filePath(name.endsWith(QLatin1String(".json")) ? name : QStringLiteral("days"));

        const AdminRun run = runAdmin(importInto(diary, source));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QLatin1String("larger than 16 MiB")), qPrintable(run.err));
        QCOMPARE(storedRows(diary.path()), before);
    }

    // Cut short while it is being read, a source is an error, never a crash.
    void aSourceCutShortWhileReadIsNoCrash()
    {
        TestDiary diary(TestDiary::Kind::Plain);
        QTemporaryDir dir;
        const QString json = dir.filePath(QStringLiteral("diary.json"));
        QByteArray bytes = "{\"entries\": [\n";
        const QByteArray text(200, 'x');
        for (int day = 0; day < 100000; ++day)
            bytes += "{\"date\": \"" + QDate(1800, 1, 1).addDays(day).toString(Qt::ISODate).toLatin1()
                + "\", \"text\": \"" + text + "\"},\n";
        bytes += "{\"date\": \"2200-01-01\", \"text\": null}]}\n";
        for (int delayMs : {20, 60, 150, 300}) {
            writeBytes(json, bytes);
            QProcess process;
            process.start(
                QStringLiteral(MOSSVALE_ADMIN),
                {QStringLiteral("import"), QStringLiteral("--dry-run"), QStringLiteral("--db"), diary.path(), json});
            QVERIFY(process.waitForStarted());
            QThread::msleep(static_cast<unsigned long>(delayMs));
            QVERIFY(::truncate(QFile::encodeName(json).constData(), 100) == 0);
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            // Either the whole source was read before the cut, or the import
            // fails and says so: never a part of it taken as the whole.
            const QString out = QString::fromUtf8(process.readAllStandardOutput());
            const QString err = QString::fromUtf8(process.readAllStandardError());
            if (process.exitCode() == 0)
                QVERIFY2(out.contains(QLatin1String("dry run: added 100001,")), qPrintable(out + err));
            else
                QVERIFY2(process.exitCode() == 1 && err.contains(QLatin1String("nothing was imported"))
                             && out.isEmpty(),
                         qPrintable(out + err));
        }
    }

    // Names are shown with their control characters escaped: a name must not
    // drive the terminal that shows it.
    void namesAreShownEscaped()
    {
        TestDiary diary;
        QTemporaryDir source;
        writeBytes(source.filePath(QStringLiteral("evil\x1b]0;title\x07\x1b[2J\nname.txt")), "x");
        const AdminRun run = runAdmin(importInto(diary, source.path()));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.err.contains(QChar(0x1b)) && !run.err.contains(QChar(0x07)), qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("skipped evil\\x1b]0;title\\x07\\x1b[2J\\x0aname.txt")),
                 qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestAdminImport)
#include "tst_admin_import.moc"
