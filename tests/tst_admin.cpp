// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin init, through the built program.
#include "store/password.h"
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// Each test starts the built admin program as a child process and feeds the password on its
// standard input. It then opens the file the program wrote, with SQLiteCpp, and checks what is
// stored there rather than what the program printed.
class TestAdmin : public QObject
{
    Q_OBJECT

    struct Run
    {
        // The child's exit code when it ended normally, and -1 when it did not, so a crash never
        // passes as success.
        int exitCode;
        QString err;
    };
    // Writes `input` and then closes standard input, so a program that reads a password line sees
    // the end of input rather than waiting for more. It waits at most 30 seconds and keeps only
    // standard error, since the tests judge messages from it alone.
    static Run admin(const QStringList &args, const QByteArray &input)
    {
        QProcess process;
        process.start(QStringLiteral(MOSSVALE_ADMIN), args);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(30000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    // The password has a non-ASCII part and a trailing space before the newline. The stored
    // envelope must accept "我的 pw " and refuse "我的 pw", which shows that only the newline is taken
    // off the line and the space is kept.
    void initCreatesADiary()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/data.sql");
        const Run run = admin({QStringLiteral("init"), QStringLiteral("--db"), path}, "我的 pw \n");
        QCOMPARE(run.exitCode, 0);
        // The program must warn on standard error that a lost password cannot be recovered, and
        // the test shows the whole text if it does not.
        QVERIFY2(run.err.contains(QLatin1String("cannot be recovered")), qPrintable(run.err));

        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement pass(db, "SELECT pass FROM admin");
        QVERIFY(pass.executeStep());
        const QString stored = QString::fromStdString(pass.getColumn(0).getString());
        // A second step finding nothing proves that the password table holds exactly one row.
        QVERIFY(!pass.executeStep());
        QVERIFY(Password::isEnvelope(stored));
        QVERIFY(Password::matches(stored, QStringLiteral("我的 pw ")));
        QVERIFY(!Password::matches(stored, QStringLiteral("我的 pw")));
        // The new diary table starts empty and already carries exactly one index of its own.
        QCOMPARE(db.execAndGet("SELECT count(*) FROM yz").getInt(), 0);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'yz'").getInt(),
                 1);
        // No rollback journal or other file is left beside the diary; the folder holds data.sql
        // alone.
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.sql")});
    }

    // Four ways init must refuse: a file already at the path, an empty password line, no input at
    // all, and a line that is not UTF-8.
    void initRefuses_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("existing file") << true << QByteArray("pw\n");
        QTest::newRow("empty password") << false << QByteArray("\n");
        QTest::newRow("no input") << false << QByteArray();
        QTest::newRow("a password that is not UTF-8") << false << QByteArray("caf\xe9 \xff\n");
    }
    // In every case the exit is nonzero and the message carries the program's name as a prefix. A
    // file that was there keeps its exact bytes, and no file is made where there was none. The
    // count at the end also rules out any stray file beside it.
    void initRefuses()
    {
        QFETCH(bool, existing);
        QFETCH(QByteArray, input);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/data.sql");
        if (existing) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("my old diary");
        }
        const Run run = admin({QStringLiteral("init"), QStringLiteral("--db"), path}, input);
        QVERIFY(run.exitCode != 0);
        QVERIFY(run.err.contains(QLatin1String("mossvale-admin:")));
        if (existing) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("my old diary"));
        } else {
            QVERIFY(!QFile::exists(path));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), existing ? 1 : 0);
    }

    // The windows type UTF-8: bytes that are none would never match there.
    void aPasswordThatIsNotUtf8IsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("init") << QStringList{QStringLiteral("init")};
        QTest::newRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("--format"),
                                               QStringLiteral("json")};
        QTest::newRow("encrypt") << QStringList{QStringLiteral("encrypt")};
    }
    // The encrypt case gets a plain diary and the others a sealed one. Init aims at new.sql beside
    // the diary, so the diary itself is never its target. Each command must exit with exactly 1,
    // make no new.sql and leave the diary's bytes as they were.
    void aPasswordThatIsNotUtf8IsRefused()
    {
        QFETCH(QStringList, arguments);
        TestDiary diary(arguments.first() == QLatin1String("encrypt") ? TestDiary::Kind::Plain
                                                                      : TestDiary::Kind::Sealed);
        const QString path
            = arguments.first() == QLatin1String("init") ? diary.folder() + QStringLiteral("/new.sql") : diary.path();
        const QByteArray before = fileBytes(diary.path());
        const Run run = admin(arguments + QStringList{QStringLiteral("--db"), path}, "caf\xe9\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QLatin1String("not valid UTF-8")), qPrintable(run.err));
        QVERIFY(!QFile::exists(diary.folder() + QStringLiteral("/new.sql")));
        QCOMPARE(fileBytes(diary.path()), before);
    }
};

// Runs the tests without a GUI application object, as none of them shows a window.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
