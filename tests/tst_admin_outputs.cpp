// SPDX-License-Identifier: GPL-3.0-or-later
// Where mossvale-admin's output files may go: never over the diary, over any
// other existing file only with --force, and never through a file or link
// someone else put where the output's temporary file would be.
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Lists the names matching "*.part-*" in a folder, hidden and system entries included. After every
// run the list must be empty, so no temporary output is left behind.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.part-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

class TestAdminOutputs : public QObject
{
    Q_OBJECT

private slots:
    void outputReplacesOnlyWhatItMay_data()
    {
        QTest::addColumn<QStringList>("arguments"); // @out is the output path
        QTest::addColumn<QString>("target");        // what is at @out: diary, hardlink, symlink, backup, file
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("refused");
        // Three commands that write a file, each with the placeholder @out where the output path
        // goes.
        const QStringList json{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json"),
                               QStringLiteral("--out"), QStringLiteral("@out")};
        const QStringList markdown{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("markdown"),
                                   QStringLiteral("--out"), QStringLiteral("@out")};
        const QStringList heatmap{QStringLiteral("stats"), QStringLiteral("--today"), QStringLiteral("2026-12-13"),
                                  QStringLiteral("--heatmap"), QStringLiteral("@out")};
        // Refused is true for the diary under any name, for a backup copy, and for any existing
        // file not forced. Only a forced write over an unrelated file goes through.
        QTest::newRow("export over the diary") << json << "diary" << false << true;
        QTest::newRow("export over the diary, forced") << json << "diary" << true << true;
        // A hard link shares the diary's inode under another name, so comparing path names alone
        // would not catch it.
        QTest::newRow("export over a hard link to the diary, forced") << markdown << "hardlink" << true << true;
        QTest::newRow("export over a link to the diary, forced") << json << "symlink" << true << true;
        QTest::newRow("export over a backup") << json << "backup" << false << true;
        QTest::newRow("export over another file") << markdown << "file" << false << true;
        QTest::newRow("export over another file, forced") << json << "file" << true << false;
        QTest::newRow("heatmap over the diary, forced") << heatmap << "diary" << true << true;
        QTest::newRow("heatmap over another file") << heatmap << "file" << false << true;
        QTest::newRow("heatmap over another file, forced") << heatmap << "file" << true << false;
    }
    void outputReplacesOnlyWhatItMay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, target);
        QFETCH(bool, force);
        QFETCH(bool, refused);
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("不要覆盖我"));
        // The "diary" target uses the diary's own path as the output.
        QString out = diary.path();
        if (target == QLatin1String("hardlink") || target == QLatin1String("symlink")) {
            out = diary.folder() + QStringLiteral("/other-name.json");
            const QByteArray from = QFile::encodeName(diary.path());
            const QByteArray to = QFile::encodeName(out);
            // link and symlink return 0 on success. Both point other-name.json at the diary file.
            QCOMPARE(target == QLatin1String("hardlink") ? ::link(from, to) : ::symlink(from, to), 0);
        } else if (target == QLatin1String("backup")) {
            // A byte-for-byte copy of the diary under another name. It is refused even though it
            // is not the diary itself.
            out = diary.folder() + QStringLiteral("/data-backup.sql");
            QVERIFY(QFile::copy(diary.path(), out));
        } else if (target == QLatin1String("file")) {
            out = diary.folder() + QStringLiteral("/mine.txt");
            writeBytes(out, "somebody's own file");
        }
        // Snapshots are taken before the run, so both a refusal and a write can be judged against
        // them.
        const QByteArray diaryBefore = fileBytes(diary.path());
        const QByteArray outBefore = fileBytes(out);
        // Puts the real output path in place of the placeholder inside the argument list.
        arguments.replaceInStrings(QStringLiteral("@out"), out);
        if (force)
            arguments << QStringLiteral("--force");

        const AdminRun run = runAdmin(arguments + QStringList{QStringLiteral("--db"), diary.path()});
        // In every row, refused or not, the diary keeps its bytes and no temporary file stays in
        // its folder.
        QCOMPARE(fileBytes(diary.path()), diaryBefore);
        QVERIFY(leftovers(diary.folder()).isEmpty());
        if (refused) {
            QVERIFY2(run.exitCode != 0, qPrintable(run.err));
            QVERIFY2(run.err.contains(QLatin1String("Nothing was written")), qPrintable(run.err));
            QCOMPARE(fileBytes(out), outBefore);
        } else {
            QCOMPARE(run.exitCode, 0);
            QVERIFY(fileBytes(out) != outBefore);
            // A written output ends with mode 0600, whatever mode the file it replaced had.
            QCOMPARE(modeOf(out), 0600);
        }
    }

    // Standard output appended to the diary's own file is refused as well.
    void exportNeverAppendsToTheDiary()
    {
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("日记"));
        const QByteArray before = fileBytes(diary.path());
        // Started directly instead of through runAdmin, so that standard output can be opened in
        // append mode onto the diary file.
        QProcess process;
        process.setStandardOutputFile(diary.path(), QIODevice::Append);
        process.start(QStringLiteral(MOSSVALE_ADMIN),
                      {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json"),
                       QStringLiteral("--db"), diary.path()});
        // The same line the other tests feed the tool on standard input.
        process.write("secret\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        // The run must fail, and the diary's bytes must be as before.
        QVERIFY(process.exitCode() != 0);
        QCOMPARE(fileBytes(diary.path()), before);
    }

    // A link put where the output's temporary file used to be named
    // (<out>.part-<pid>) led the export into the file it points at.
    void aLinkAtTheTemporaryNameIsNeverFollowed()
    {
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("日记"));
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        writeBytes(victim, "the victim's own file");
        const QString out = dir.filePath(QStringLiteral("diary.json"));
        // The shell keeps its process id through exec, so the link is in place first.
        const QString script = QStringLiteral("ln -s \"$1\" \"$2.part-$$\" && exec \"$3\" export --format json "
                                              "--out \"$2\" --db \"$4\"");
        // /bin/sh is the program run. "sh" becomes $0, and the next four values become $1 to $4.
        const AdminRun run = runAdmin({QStringLiteral("-c"), script, QStringLiteral("sh"), victim, out,
                                       QStringLiteral(MOSSVALE_ADMIN), diary.path()},
                                      "secret\n", QStringLiteral("/bin/sh"));
        // The export must succeed anyway: the victim keeps its bytes, and the output holds the
        // export with mode 0600.
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(fileBytes(victim), QByteArray("the victim's own file"));
        QVERIFY(fileBytes(out).contains("2026-12-13"));
        QCOMPARE(modeOf(out), 0600);
    }
};

QTEST_GUILESS_MAIN(TestAdminOutputs)
#include "tst_admin_outputs.moc"
