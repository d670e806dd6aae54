// SPDX-License-Identifier: GPL-3.0-or-later
// What every mossvale-admin subcommand shares: --db, --help, exit status.
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QTemporaryDir>

class TestAdminCli : public QObject
{
    Q_OBJECT

private slots:
    // One data row per subcommand, named after it.
    void helpForEverySubcommand_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"init", "export", "import", "backup", "verify", "restore", "search", "stats"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }
    // Asking any subcommand for help must succeed and mention --db, the option each of them
    // accepts.
    void helpForEverySubcommand()
    {
        QFETCH(QString, command);
        const AdminRun run = runAdmin({command, QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.outText().contains(QLatin1String("--db")), qPrintable(run.outText()));
    }

    // Only init and restore ever make a diary file.
    void aMissingDiaryIsNeverCreated_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("--format"),
                                               QStringLiteral("json")};
        QTest::newRow("import") << QStringList{QStringLiteral("import"), QStringLiteral("@source")};
        QTest::newRow("backup") << QStringList{QStringLiteral("backup")};
        QTest::newRow("verify") << QStringList{QStringLiteral("verify")};
        QTest::newRow("search") << QStringList{QStringLiteral("search"), QStringLiteral("鹤")};
        QTest::newRow("stats") << QStringList{QStringLiteral("stats")};
    }
    // The diary path lies in a new, empty folder. After the failing run that folder must still be
    // empty, hidden entries included, so the command created no diary or companion file there.
    void aMissingDiaryIsNeverCreated()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QTemporaryDir source;
        // import needs an existing source folder, so the @source placeholder is replaced with a
        // real temporary folder; the run can then fail only because the diary is missing.
        arguments.replaceInStrings(QStringLiteral("@source"), source.path());
        const QString path = dir.filePath(QStringLiteral("data.sql"));

        const AdminRun run = runAdmin(arguments + QStringList{QStringLiteral("--db"), path});
        QVERIFY(run.exitCode != 0);
        // Errors begin with the program name and a colon, and nothing goes to standard output.
        QVERIFY2(run.err.startsWith(QLatin1String("mossvale-admin: ")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // Each row leaves out or misstates an argument: no subcommand, a missing source, format or
    // words, an unknown --on-conflict policy, --keep 0, or a date that does not exist.
    void missingArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no subcommand") << QStringList();
        QTest::newRow("export without a format") << QStringList{QStringLiteral("export")};
        QTest::newRow("import without a source") << QStringList{QStringLiteral("import")};
        QTest::newRow("import with an unknown policy") << QStringList{
            QStringLiteral("import"), QStringLiteral("."), QStringLiteral("--on-conflict"), QStringLiteral("merge")};
        QTest::newRow("restore without a backup") << QStringList{QStringLiteral("restore")};
        QTest::newRow("search without words") << QStringList{QStringLiteral("search")};
        QTest::newRow("backup keeping none")
            << QStringList{QStringLiteral("backup"), QStringLiteral("--keep"), QStringLiteral("0")};
        QTest::newRow("stats on no day") << QStringList{QStringLiteral("stats"), QStringLiteral("--today"),
                                                        QStringLiteral("2026-02-30")};
    }
    void missingArguments()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.sql"));
        const AdminRun run = runAdmin(arguments + QStringList{QStringLiteral("--db"), path});
        QVERIFY(run.exitCode != 0);
        QVERIFY(!run.err.isEmpty());
        // A rejected command line must not leave a diary file at the --db path.
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestAdminCli)
#include "tst_admin_cli.moc"
