// SPDX-License-Identifier: GPL-3.0-or-later
// Which diary the windows and mossvale-admin use: a portable copy beside the
// program wins, otherwise the one in the user's data folder; an installed
// program has no portable copy.
#include "shell/appinfo.h"
#include "shell/storemessages.h"
#include "store/diarylocation.h"
#include "store/password.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

class TestDiaryLocation : public QObject
{
    Q_OBJECT

    // A diary at `path` whose one entry's text says where it lies.
    static void makeDiary(const QString &path, const QString &text)
    {
        DiaryLocation::createNew(path, TestDiary::Password);
        TestDiary(QFileInfo(path).path(), TestDiary::Kind::Sealed, TestDiary::Make::Existing)
            .addEntry(QDate(2026, 12, 13), text);
    }

    static QStringList namesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    void cleanup() { App::setFolderForTesting(QString()); }

    // The same rule for the windows and for a mossvale-admin in the program's
    // folder, whose --db it stands for.
    void placesInTurn_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::addColumn<bool>("userFolder");
        QTest::addColumn<bool>("user");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("none") << false << false << false << QStringLiteral("user");
        QTest::newRow("portable copy") << true << false << false << QStringLiteral("portable");
        QTest::newRow("user folder, no diary in it") << false << true << false << QStringLiteral("user");
        QTest::newRow("user diary") << false << true << true << QStringLiteral("user");
        QTest::newRow("both") << true << true << true << QStringLiteral("portable");
    }
    void placesInTurn()
    {
        QFETCH(bool, portable);
        QFETCH(bool, userFolder);
        QFETCH(bool, user);
        QFETCH(QString, chosen);
        QTemporaryDir programFolder;
        TestDataHome home;
        const QString admin = programFolder.filePath(QStringLiteral("mossvale-admin"));
        QVERIFY(QFile::copy(QStringLiteral(MOSSVALE_ADMIN), admin));
        const QString portablePath = programFolder.filePath(QStringLiteral("data.sql"));
        if (portable)
            makeDiary(portablePath, QStringLiteral("beside the program"));
        if (userFolder)
            QVERIFY(QDir().mkpath(home.diaryFolder()));
        if (user)
            makeDiary(home.diaryPath(), QStringLiteral("in the data folder"));
        const QString expected = chosen == QLatin1String("portable") ? portablePath : home.diaryPath();
        const bool exists = QFile::exists(expected);

        App::setFolderForTesting(programFolder.path());
        QCOMPARE(App::databasePath(), expected);
        QCOMPARE(App::diaryPlaces().portable, portablePath);
        QCOMPARE(App::diaryPlaces().user, home.diaryPath());

        const AdminRun exported
            = runAdmin({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json")},
                       TestDiary::Password.toUtf8() + '\n', admin);
        if (exists) {
            QCOMPARE(exported.exitCode, 0);
            const QString text = portable ? QStringLiteral("beside the program") : QStringLiteral("in the data folder");
            QVERIFY2(exported.outText().contains(text), qPrintable(exported.outText()));
        } else {
            QVERIFY(exported.exitCode != 0);
            QVERIFY2(exported.err.contains(expected), qPrintable(exported.err));
        }

        // init without --db makes the user's diary only where none is found.
        const QByteArray before = fileBytes(expected);
        const int folderMode = modeOf(home.diaryFolder());
        const AdminRun init = runAdmin({QStringLiteral("init")}, "pw\n", admin);
        QVERIFY2(init.err.contains(expected), qPrintable(init.err));
        if (exists) {
            QVERIFY(init.exitCode != 0);
            QCOMPARE(fileBytes(expected), before);
        } else {
            QCOMPARE(init.exitCode, 0);
            SQLite::Database db(expected.toStdString(), SQLite::OPEN_READONLY);
            QVERIFY(Password::matches(QString::fromStdString(db.execAndGet("SELECT pass FROM admin").getString()),
                                      QStringLiteral("pw")));
            QCOMPARE(modeOf(expected), 0600);
            // A folder that was there keeps its mode; a new one is the owner's alone.
            QCOMPARE(modeOf(home.diaryFolder()), userFolder ? folderMode : 0700);
        }
        QCOMPARE(namesIn(programFolder.path()),
                 portable ? QStringList({QStringLiteral("data.sql"), QStringLiteral("mossvale-admin")})
                          : QStringList{QStringLiteral("mossvale-admin")});
        QCOMPARE(namesIn(home.diaryFolder()),
                 portable && !user ? QStringList() : QStringList{QStringLiteral("data.sql")});
    }

    // A program in a system folder of programs looks only in the user's data
    // folder, and the first-run message names that one place; a folder of its
    // own keeps the portable rule.
    void installedProgramLooksOnlyInTheDataFolder_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<bool>("installed");
        QTest::newRow("/usr/bin") << QStringLiteral("/usr/bin") << true;
        QTest::newRow("/usr/local/bin") << QStringLiteral("/usr/local/bin") << true;
        QTest::newRow("/usr/games") << QStringLiteral("/usr/games") << true;
        QTest::newRow("a final slash") << QStringLiteral("/usr/bin/") << true;
        QTest::newRow("a detour") << QStringLiteral("/usr/share/../bin") << true;
        QTest::newRow("a link to /usr/bin") << QStringLiteral("@link/bin") << true;
        QTest::newRow("a folder of its own") << QStringLiteral("@own") << false;
        QTest::newRow("a like name") << QStringLiteral("/usr/binaries") << false;
        QTest::newRow("below /usr/bin") << QStringLiteral("/usr/bin/mossvale.d") << false;
        QTest::newRow("/opt") << QStringLiteral("/opt/mossvale") << false;
    }
    void installedProgramLooksOnlyInTheDataFolder()
    {
        QFETCH(QString, programFolder);
        QFETCH(bool, installed);
        QTemporaryDir own;
        QVERIFY(QFile::link(QStringLiteral("/usr/bin"), own.filePath(QStringLiteral("bin"))));
        programFolder.replace(QStringLiteral("@link"), own.path()).replace(QStringLiteral("@own"), own.path());
        TestDataHome home;

        QCOMPARE(DiaryLocation::isInstalledIn(programFolder), installed);
        App::setFolderForTesting(programFolder);
        const DiaryLocation::Places places = App::diaryPlaces();
        QCOMPARE(places.user, home.diaryPath());
        QCOMPARE(places.portable, installed ? QString() : programFolder + QStringLiteral("/data.sql"));
        QCOMPARE(App::databasePath(), home.diaryPath());

        const QString message = missingDiaryMessage(places, home.diaryPath());
        QVERIFY2(message.contains(home.diaryPath() + QStringLiteral(" (你的数据文件夹)")), qPrintable(message));
        QCOMPARE(message.contains(QStringLiteral("程序所在的文件夹")), !installed);
        QCOMPARE(message.contains(programFolder), !installed);
    }
};

QTEST_GUILESS_MAIN(TestDiaryLocation)
#include "tst_diarylocation.moc"
