// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the program per diary: a second start on a diary that is open
// brings that copy's window forward (or says it is open) and opens none,
// while another diary opens as ever; a copy that was killed, or one on
// another machine, locks nobody out; the lock lies in this machine's state
// folder, never beside the diary; and mossvale-admin replaces no diary that a
// window has open.
#include "app/windowflow.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "shell/storemessages.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diarylock.h"
#include "store/machinestate.h"
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

// What a second start opens, while the first copy has the diary open.
enum class Second { SameDiary, SameOutOfReach, SameThroughLink, AnotherOfTheSameName };
Q_DECLARE_METATYPE(Second)

class TestOneCopy : public QObject
{
    Q_OBJECT

    // Starts the program on the diary in `folder`; its password window stays
    // open until the flow is closed.
    static std::unique_ptr<WindowFlow> startOn(const QString &folder)
    {
        App::setFolderForTesting(folder);
        auto flow = std::make_unique<WindowFlow>();
        if (!flow->start())
            return nullptr;
        return flow;
    }

    QTemporaryDir m_runtime;

    static void close(std::unique_ptr<WindowFlow> &flow)
    {
        if (flow && flow->passwordWindow())
            flow->passwordWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        flow.reset();
    }

private slots:
    // Later starts call the open copy in a runtime folder of the user's own.
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }

    void secondStart_data()
    {
        QTest::addColumn<Second>("second");
        QTest::newRow("the same diary") << Second::SameDiary;
        QTest::newRow("the same diary, its copy out of reach") << Second::SameOutOfReach;
        QTest::newRow("the same diary, through a link to its folder") << Second::SameThroughLink;
        QTest::newRow("another data.sql, in another folder") << Second::AnotherOfTheSameName;
    }
    void secondStart()
    {
        QFETCH(Second, second);
        const bool sameDiary = second != Second::AnotherOfTheSameName;
        const bool reachable = second != Second::SameOutOfReach;
        TestDiary first, other;
        QTemporaryDir links;
        const QString linked = links.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(first.folder(), linked));
        const QString lockFile = DiaryLock::pathFor(first.path());
        ScriptedBoxes boxes;
        auto running = startOn(first.folder());
        QVERIFY(running && running->passwordWindow()->isVisible());
        // In this machine's own state folder, the owner's alone; nothing
        // beside the diary.
        QVERIFY(QFileInfo::exists(lockFile));
        QCOMPARE(QFileInfo(lockFile).absolutePath(), MachineState::folder());
        QCOMPARE(modeOf(MachineState::folder()), 0700);
        QVERIFY(QFileInfo(lockFile).fileName().startsWith(QLatin1String("data.sql-")));
        QCOMPARE(QDir(first.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.sql")});
        // The user is busy elsewhere.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);

        if (!reachable)
            QFile::remove(WindowCall::socketName(first.path()));
        auto secondCopy = startOn(second == Second::AnotherOfTheSameName  ? other.folder()
                                      : second == Second::SameThroughLink ? linked
                                                                          : first.folder());
        if (sameDiary) {
            QVERIFY(!secondCopy);
            QCOMPARE(boxes.endCalls, 1);
            if (reachable) {
                // No word, no window: the open one comes forward.
                QVERIFY(boxes.messages.isEmpty());
                QTRY_COMPARE(QApplication::activeWindow(), running->passwordWindow());
            } else {
                QCOMPARE(boxes.messages, QStringList{diaryAlreadyOpenMessage(first.path())});
            }
        } else {
            QVERIFY(secondCopy && secondCopy->passwordWindow()->isVisible());
            QVERIFY(boxes.messages.isEmpty());
            QCOMPARE(boxes.endCalls, 0);
            QVERIFY(DiaryLock::pathFor(other.path()) != lockFile);
            QVERIFY(QFileInfo::exists(DiaryLock::pathFor(other.path())));
        }
        // The first copy goes on as it was.
        QVERIFY(running->passwordWindow()->isVisible());
        QVERIFY(QFileInfo::exists(lockFile));
        close(secondCopy);

        // Once it has ended, the diary opens again.
        close(running);
        QVERIFY(!QFileInfo::exists(lockFile));
        boxes.messages.clear();
        running = startOn(first.folder());
        QVERIFY(running && running->passwordWindow()->isVisible());
        QVERIFY(boxes.messages.isEmpty());
        close(running);
    }

    // `mossvale PATH`: the diary named opens, wherever it lies, and the
    // password window says which; a file not there yet is offered to be made
    // there.
    void aDiaryNamedOnTheCommandLine_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("a diary elsewhere") << true;
        QTest::newRow("no file there yet") << false;
    }
    void aDiaryNamedOnTheCommandLine()
    {
        QFETCH(bool, exists);
        TestDiary usual;
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath(QStringLiteral("旅行日记.sql"));
        std::optional<TestDiary> named;
        if (exists)
            named.emplace(elsewhere.path(), TestDiary::Kind::Sealed);
        const QString diaryPath = exists ? named->path() : path;
        ScriptedBoxes boxes;
        boxes.createAnswers = {Boxes::NewDiaryAnswer::Create};
        boxes.answers = QStringList{TestDiary::Password, TestDiary::Password};
        App::chooseDiary(diaryPath);
        auto flow = startOn(usual.folder());
        App::chooseDiary(QString());
        QVERIFY(flow && flow->passwordWindow()->isVisible());
        Form3 *window = flow->passwordWindow();
        QCOMPARE(window->Data1.DatabaseName(), diaryPath);
        QCOMPARE(window->accessibleDescription(), Form3::diaryNamed(diaryPath));
        QCOMPARE(window->toolTip(), Form3::diaryNamed(diaryPath));
        if (!exists) {
            QCOMPARE(boxes.messages.size(), 1); // made
            QVERIFY(QFileInfo::exists(diaryPath));
        } else {
            QVERIFY(boxes.messages.isEmpty());
        }
        QVERIFY(QFileInfo::exists(DiaryLock::pathFor(diaryPath)));
        QVERIFY(!QFileInfo::exists(DiaryLock::pathFor(usual.path())));
        close(flow);
    }

    // kill -9 leaves the lock file behind; the next start takes it over.
    void killedCopyLocksNobodyOut()
    {
        TestDiary diary;
        const pid_t child = ::fork();
        if (child == 0) {
            DiaryLock lock(diary.path());
            if (lock.take() != DiaryLock::State::Held)
                ::_exit(1);
            ::raise(SIGKILL);
            ::_exit(2);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QVERIFY(QFileInfo::exists(DiaryLock::pathFor(diary.path())));

        ScriptedBoxes boxes;
        auto flow = startOn(diary.folder());
        QVERIFY(flow && flow->passwordWindow()->isVisible());
        QVERIFY(boxes.messages.isEmpty());
        // It is this copy's lock now.
        QCOMPARE(DiaryLock(diary.path()).take(), DiaryLock::State::HeldElsewhere);
        close(flow);
    }

    // A lock that says nothing of its holder is no dead end: the owner is
    // asked, and may take it over or leave. One that names another machine
    // (a home folder shared between machines) is taken over unasked, and the
    // owner told where the diary may be open too.
    void lockThatCannotBeCheckedHere_data()
    {
        QTest::addColumn<QByteArray>("lockBytes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("takeOver");
        const QByteArray otherMachine = "4242\nmossvale\nanother-machine\n";
        QTest::newRow("empty lock, 接管") << QByteArray() << true << true;
        QTest::newRow("empty lock, 退出") << QByteArray() << true << false;
        QTest::newRow("another machine's lock") << otherMachine << false << true;
        QTest::newRow("another machine's of this name") << "4242\nmossvale\n" + QSysInfo::machineHostName().toUtf8()
                + "\nanother-machine-id\n" << false << true;
    }
    void lockThatCannotBeCheckedHere()
    {
        QFETCH(QByteArray, lockBytes);
        QFETCH(bool, asked);
        QFETCH(bool, takeOver);
        TestDiary diary;
        const QString lockFile = DiaryLock::pathFor(diary.path());
        MachineState::makeFolder();
        writeBytes(lockFile, lockBytes);

        ScriptedBoxes boxes;
        boxes.questionAnswers = {takeOver};
        auto flow = startOn(diary.folder());
        QCOMPARE(boxes.questions.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(boxes.questionButtons.first(), (QStringList{TakeOverButton, QuitButton}));
            QVERIFY(boxes.questions.first().contains(diary.path()));
            QCOMPARE(boxes.messages, QStringList());
        } else {
            const QString host = QString::fromUtf8(lockBytes.split('\n').at(2));
            QCOMPARE(boxes.messages, QStringList{lockFromAnotherMachineMessage(host)});
        }
        if (takeOver) {
            QVERIFY(flow && flow->passwordWindow()->isVisible());
            QCOMPARE(DiaryLock(diary.path()).take(), DiaryLock::State::HeldElsewhere); // this copy's now
        } else {
            QVERIFY(!flow);
            QCOMPARE(boxes.endCalls, 1);
            QCOMPARE(fileBytes(lockFile), lockBytes); // left as it was
        }
        close(flow);
    }

    // The release before kept its lock beside the diary: held by a live
    // process of this machine (that release running now), it keeps the
    // diary shut; any other there opens the diary as if it were not there.
    // Either way it is left as it was, and nothing is made beside the diary.
    void lockBesideTheDiary_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("shut");
        QTest::newRow("a live process of this machine") << "live" << true;
        QTest::newRow("a process gone") << "gone" << false;
        QTest::newRow("another machine") << "other" << false;
        QTest::newRow("empty") << "empty" << false;
    }
    void lockBesideTheDiary()
    {
        QFETCH(QString, holder);
        QFETCH(bool, shut);
        TestDiary diary;
        const QString beside = diary.path() + QStringLiteral(".lock");
        QLockFile live(beside);
        if (holder == QLatin1String("live")) {
            QVERIFY(live.tryLock(0));
        } else if (holder == QLatin1String("gone")) {
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(0);
            QCOMPARE(::waitpid(child, nullptr, 0), child);
            writeBytes(beside,
                       QByteArray::number(child) + '\n'
                           + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                           + QSysInfo::machineHostName().toUtf8() + '\n');
        } else if (holder == QLatin1String("other")) {
            writeBytes(beside, "4242\nmossvale\nanother-machine\n");
        } else {
            writeBytes(beside, {});
        }
        const QByteArray bytes = fileBytes(beside);
        const QStringList names = QDir(diary.folder()).entryList(QDir::Files | QDir::Hidden);

        ScriptedBoxes boxes;
        auto flow = startOn(diary.folder());
        QCOMPARE(boxes.questions, QStringList());
        if (shut) {
            QVERIFY(!flow);
            QCOMPARE(boxes.messages, QStringList{diaryAlreadyOpenMessage(diary.path())});
            // mossvale-admin replaces it no more than the windows open it.
            const AdminRun run
                = runAdmin({QStringLiteral("restore"), QStringLiteral("--db"), diary.path(), diary.path()});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QLatin1String("close the window first")), qPrintable(run.err));
        } else {
            QVERIFY(flow && flow->passwordWindow()->isVisible());
            QCOMPARE(boxes.messages, QStringList());
        }
        QCOMPARE(fileBytes(beside), bytes);
        QCOMPARE(QDir(diary.folder()).entryList(QDir::Files | QDir::Hidden), names);
        close(flow);
    }

    // restore and encrypt put a new file in the diary's place: not while a
    // window has it open. The commands that work in the file go on.
    void adminReplacesNoOpenDiary_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("refused");
        QTest::newRow("restore") << "restore" << true;
        QTest::newRow("encrypt") << "encrypt" << true;
        QTest::newRow("import") << "import" << false;
        QTest::newRow("backup") << "backup" << false;
    }
    void adminReplacesNoOpenDiary()
    {
        QFETCH(QString, command);
        QFETCH(bool, refused);
        TestDiary diary(TestDiary::Kind::Plain);
        diary.addEntry(QDate(2026, 3, 1), QStringLiteral("kept"));
        QTemporaryDir work;
        const QString copy = work.filePath(QStringLiteral("copy.sql"));
        QVERIFY(QFile::copy(diary.path(), copy));
        const QString json = work.filePath(QStringLiteral("in.json"));
        writeBytes(json, "{\"entries\": [{\"date\": \"2026-03-02\", \"text\": \"imported\"}]}");
        QStringList arguments{command, QStringLiteral("--db"), diary.path()};
        if (command == QLatin1String("restore"))
            arguments << copy;
        else if (command == QLatin1String("import"))
            arguments << json;
        else if (command == QLatin1String("backup"))
            arguments << QStringLiteral("--to") << work.filePath(QStringLiteral("backups"));

        ScriptedBoxes boxes;
        auto window = startOn(diary.folder());
        QVERIFY(window);
        const QStringList namesBefore = QDir(diary.folder()).entryList(QDir::Files);
        const QByteArray bytesBefore = fileBytes(diary.path());
        AdminRun run = runAdmin(arguments);
        if (refused) {
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QLatin1String("close the window first")), qPrintable(run.err));
            QCOMPARE(fileBytes(diary.path()), bytesBefore);
            QCOMPARE(QDir(diary.folder()).entryList(QDir::Files), namesBefore);
        } else {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }

        // The window gone, the command goes through.
        close(window);
        if (refused) {
            run = runAdmin(arguments);
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }
    }

    // While a window holds the diary, a command that reads the texts leaves
    // this machine's changes a replaced file lacks to the window, which puts
    // them back after its password; with the window gone, the command does.
    void adminLeavesOwnChangesToAnOpenWindow()
    {
        TestDiary diary;
        const QString older = diary.folder() + QStringLiteral("/older.sql");
        QVERIFY(QFile::copy(diary.path(), older));
        const QDate day(2026, 12, 1);
        {
            Diary opened = Diary::open(diary.path());
            DiaryEntries::Writer(opened, diary.key()).add(EntryDate(day), QByteArray("这台电脑写的"));
        }
        QVERIFY(QFile::remove(diary.path()) && QFile::rename(older, diary.path()));

        ScriptedBoxes boxes;
        auto window = startOn(diary.folder());
        QVERIFY(window);
        const QStringList stats{QStringLiteral("stats"), QStringLiteral("--db"), diary.path()};
        AdminRun run = runAdmin(stats);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(diary.entriesOn(day), QList<QVariant>());
        close(window);
        run = runAdmin(stats);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(diary.entriesOn(day), QList<QVariant>{QStringLiteral("这台电脑写的")});
    }

    // A lock another computer left is taken over by a command that replaces
    // the diary as by the window, and said: the diary may be open there.
    void adminSaysWhoseLockItTookOver()
    {
        TestDiary diary(TestDiary::Kind::Plain);
        QTemporaryDir work;
        const QString copy = work.filePath(QStringLiteral("copy.sql"));
        QVERIFY(QFile::copy(diary.path(), copy));
        MachineState::makeFolder();
        writeBytes(DiaryLock::pathFor(diary.path()), "4242\nmossvale\nanother-machine\n");
        const AdminRun run = runAdmin({QStringLiteral("restore"), QStringLiteral("--db"), diary.path(), copy});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("another-machine")), qPrintable(run.err));
    }
};

QTEST_MAIN(TestOneCopy)
#include "tst_onecopy.moc"
