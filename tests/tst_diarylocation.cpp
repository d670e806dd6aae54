// SPDX-License-Identifier: GPL-3.0-or-later
// Which diary the windows and mossvale-admin use: a file named on the command
// line; else a portable copy beside the program; else the diary the window
// opened last, while it is there; otherwise the one in the user's data
// folder. An installed program has no portable copy.
#include "shell/appinfo.h"
#include "shell/storemessages.h"
#include "store/diarylocation.h"
#include "store/password.h"
#include "store/remembereddiary.h"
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

    // The test's environment in one language.
    static QProcessEnvironment inLanguage(const QString &locale)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_MESSAGES", "LANG", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LC_ALL"), locale);
        return environment;
    }

private slots:
    void cleanup()
    {
        App::setFolderForTesting(QString());
        App::chooseDiary(QString());
    }

    // Each place in turn, the window and the tool alike; the tool names the
    // remembered diary when it is the one that decided, in the user's
    // language. A remembered diary that is not there (a drive not plugged in)
    // is passed over as if nothing were remembered.
    void orderOfChoice_data()
    {
        QTest::addColumn<bool>("named"); // on the command line, or --db
        QTest::addColumn<bool>("portable");
        QTest::addColumn<QString>("remembered"); // "there", "missing" or none
        QTest::addColumn<QString>("chosen");
        const QString there = QStringLiteral("there"), missing = QStringLiteral("missing");
        QTest::newRow("command line") << true << true << there << QStringLiteral("named");
        QTest::newRow("portable copy") << false << true << there << QStringLiteral("portable");
        QTest::newRow("remembered, there") << false << false << there << QStringLiteral("remembered");
        QTest::newRow("remembered, missing") << false << false << missing << QStringLiteral("user");
        QTest::newRow("default place") << false << false << QString() << QStringLiteral("user");
    }
    void orderOfChoice()
    {
        QFETCH(bool, named);
        QFETCH(bool, portable);
        QFETCH(QString, remembered);
        QFETCH(QString, chosen);
        QTemporaryDir programFolder, elsewhere;
        TestDataHome home;
        const QString admin = programFolder.filePath(QStringLiteral("mossvale-admin"));
        QVERIFY(QFile::copy(QStringLiteral(MOSSVALE_ADMIN), admin));
        const QMap<QString, QString> paths{
            {QStringLiteral("named"), elsewhere.filePath(QStringLiteral("named/data.sql"))},
            {QStringLiteral("portable"), programFolder.filePath(QStringLiteral("data.sql"))},
            {QStringLiteral("remembered"), elsewhere.filePath(QStringLiteral("synced/data.sql"))},
            {QStringLiteral("user"), home.diaryPath()},
        };
        // Each diary's one entry says which it is.
        makeDiary(paths[QStringLiteral("user")], QStringLiteral("user"));
        if (named)
            makeDiary(paths[QStringLiteral("named")], QStringLiteral("named"));
        if (portable)
            makeDiary(paths[QStringLiteral("portable")], QStringLiteral("portable"));
        if (remembered == QLatin1String("there"))
            makeDiary(paths[QStringLiteral("remembered")], QStringLiteral("remembered"));
        if (!remembered.isEmpty())
            RememberedDiary::write(paths[QStringLiteral("remembered")]);
        const QString expected = paths[chosen];

        App::setFolderForTesting(programFolder.path());
        if (named)
            App::chooseDiary(paths[QStringLiteral("named")]);
        QCOMPARE(App::databasePath(), expected);
        const DiaryLocation::Choice choice = DiaryLocation::choose(App::diaryPlaces());
        if (!named)
            QCOMPARE(choice.path, expected);
        QCOMPARE(choice.passedOver,
                 remembered == QLatin1String("missing") ? paths[QStringLiteral("remembered")] : QString());

        const QMap<QString, QString> lines{
            {QStringLiteral("C.UTF-8"), QStringLiteral("Using the diary last opened in the window: ")},
            {QStringLiteral("zh_CN.UTF-8"), QStringLiteral("使用上次在窗口中打开的日记：")},
        };
        for (auto [locale, line] : lines.asKeyValueRange()) {
            QStringList arguments{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json")};
            if (named)
                arguments << QStringLiteral("--db") << paths[QStringLiteral("named")];
            const AdminRun exported
                = runAdmin(arguments, TestDiary::Password.toUtf8() + '\n', admin, inLanguage(locale));
            QCOMPARE(exported.exitCode, 0);
            QVERIFY2(exported.outText().contains(u'"' + chosen + u'"'), qPrintable(exported.outText()));
            const QString said = chosen == QLatin1String("remembered") ? line + expected + u'\n' : QString();
            QCOMPARE(exported.err.contains(line), !said.isEmpty());
            QVERIFY2(exported.err.contains(said), qPrintable(exported.err));
        }
        // The tool only reads what the window remembered.
        QCOMPARE(RememberedDiary::read(), remembered.isEmpty() ? QString() : paths[QStringLiteral("remembered")]);
    }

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

    // The remembered diary's file holds its full path and one line end, and
    // is written back so; anything else in it is as good as nothing
    // remembered. It is the owner's alone, in a folder of the owner's own.
    void rememberedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("read");
        const QString path = QStringLiteral("/media/同步/日记/data.sql");
        QTest::newRow("a full path") << (QFile::encodeName(path) + '\n') << path;
        QTest::newRow("no line end") << QFile::encodeName(path) << path;
        QTest::newRow("a line end in the name")
            << QByteArray("/a\nb/data.sql\n\n") << QStringLiteral("/a\nb/data.sql\n");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("a relative path") << QByteArray("diary/data.sql\n") << QString();
        QTest::newRow("a NUL") << QByteArray("/a\0b/data.sql\n", 15) << QString();
        QTest::newRow("far too long") << ('/' + QByteArray(70000, 'a')) << QString();
    }
    void rememberedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, read);
        TestDataHome home;
        const QString file = RememberedDiary::filePath();
        const QString folder = home.configPath() + QStringLiteral("/Mossvale");
        QCOMPARE(file, folder + QStringLiteral("/last-diary"));
        QCOMPARE(RememberedDiary::read(), QString());
        QVERIFY(QDir().mkpath(folder));
        writeBytes(file, bytes);
        QCOMPARE(RememberedDiary::read(), read);

        QVERIFY(QDir(folder).removeRecursively());
        const QString diary = read.isEmpty() ? QStringLiteral("/elsewhere/data.sql") : read;
        RememberedDiary::write(diary);
        QCOMPARE(fileBytes(file), QFile::encodeName(diary) + '\n');
        QCOMPARE(RememberedDiary::read(), diary);
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(folder), 0700);
        // Another diary takes its place whole, and a copy a kill cut short goes.
        writeBytes(folder + QStringLiteral("/.last-diary.part-x1"), "/half");
        RememberedDiary::write(QStringLiteral("/other/data.sql"));
        QCOMPARE(RememberedDiary::read(), QStringLiteral("/other/data.sql"));
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("last-diary")});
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
