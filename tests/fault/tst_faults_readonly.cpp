// SPDX-License-Identifier: GPL-3.0-or-later
// Diaries that cannot be written because of their permission bits, run as an
// unprivileged user (root ignores them). A diary read-only at opening opens for
// reading and says so; a folder that turns read-only while the program runs
// makes each change fail whole; a file that turns read-only while the program
// runs is still written, since its open handle keeps the right to write.
#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "shell/storemessages.h"
#include "store/diary.h"
#include "store/diarylock.h"
#include "store/draftfile.h"
#include "tests/fault/faultsupport.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/Database.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Fault;

namespace {

enum class Unwritable { File, Folder };

constexpr int SqliteReadOnly = 8;
constexpr int SqliteReadOnlyDirectory = 1544; // SQLITE_READONLY | 6 << 8

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class TestReadOnlyDiaries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() == 0)
            QSKIP("root ignores permission bits: ctest runs this suite as nobody (run-unprivileged.sh)");
    }
    void init() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup() { App::setFolderForTesting(QString()); }

    void readOnlyAtOpening_data()
    {
        QTest::addColumn<Unwritable>("what");
        QTest::newRow("read-only file") << Unwritable::File;
        QTest::newRow("read-only folder") << Unwritable::Folder;
    }
    void readOnlyAtOpening()
    {
        QFETCH(Unwritable, what);
        QTemporaryDir dir;
        const QString path = makeReadOnlyTestDiary(dir.path());
        const QString unwritable = what == Unwritable::File ? path : dir.path();
        QVERIFY(setMode(unwritable, what == Unwritable::File ? 0444 : 0555));
        const auto errors = checkReadOnlyDiary(dir.path(), SqliteReadOnly);
        QVERIFY(setMode(unwritable, what == Unwritable::File ? 0644 : 0755));
        if (!errors.isEmpty())
            qInfo().noquote() << "run-time error" << errors.first().first << errors.first().second;
    }

    // The check at opening whether the file can be written meets the file
    // held by another connection (the backup opening it at the same moment
    // as the window): the folder and the file then say what the check could
    // not, so that a diary in a read-only folder is still opened read-only.
    void openingWhileTheFileIsHeld_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("a read-only folder") << false;
        QTest::newRow("a folder that can be written") << true;
    }
    void openingWhileTheFileIsHeld()
    {
        QFETCH(bool, folderWritable);
        QTemporaryDir dir;
        TestDiary diary(dir.path());
        QVERIFY(setMode(dir.path(), folderWritable ? 0755 : 0555));
        {
            SQLite::Database holder(diary.path().toStdString(), SQLite::OPEN_READWRITE);
            holder.exec("BEGIN IMMEDIATE");
            QCOMPARE(Diary::open(diary.path()).isReadOnly(), !folderWritable);
        }
        QVERIFY(setMode(dir.path(), 0755));
    }

    // A state folder that takes no lock file at the start: this copy only
    // reads, even once the folder can be written again, and keeps no
    // drafts; the lock stays free for a copy started then, the only one that
    // writes. Nothing is written beside the diary either.
    void copyWithoutTheLockNeverWrites()
    {
        QTemporaryDir dir;
        TestDiary diary(dir.path());
        TestStateHome state;
        App::setFolderForTesting(dir.path());
        QVERIFY(setMode(state.path(), 0555));
        ScriptedBoxes boxes;
        WindowFlow flow;
        QVERIFY(flow.start());
        QVERIFY(setMode(state.path(), 0755));
        QCOMPARE(boxes.messages, QStringList{readOnlyMessage(diary.path())});
        flow.passwordWindow()->Text1->setText(TestDiary::Password);
        QTest::mouseClick(flow.passwordWindow()->Label2, Qt::LeftButton);
        Form1 *form = flow.mainWindow();
        QVERIFY(form);
        QVERIFY(form->Data1.readOnly());
        form->Text1->setFocus();
        QTest::keyClicks(form->Text1, QStringLiteral("typed while another copy may write"));
        form->drafts().flush();
        QVERIFY(!QFile::exists(DraftFile::pathFor(diary.path())));
        QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("data.sql")});
        QCOMPARE(DiaryLock(diary.path()).take(), DiaryLock::State::Held);
        form->close();
    }

    // A diary kept in the clear that cannot be written opens as before: the
    // right password cannot seal it, and the user is told that it stays
    // unencrypted.
    void readOnlyPlainDiaryStaysUnsealed()
    {
        QTemporaryDir dir;
        TestDiary diary(dir.path(), TestDiary::Kind::Plain);
        diary.addEntry(App::today(), QStringLiteral("今天的日记"));
        const QByteArray bytesBefore = bytesOf(diary.path());
        QVERIFY(setMode(diary.path(), 0444));
        App::setFolderForTesting(dir.path());
        {
            ScriptedBoxes boxes;
            WindowFlow flow;
            flow.start();
            flow.passwordWindow()->Text1->setText(TestDiary::Password);
            QTest::mouseClick(flow.passwordWindow()->Label2, Qt::LeftButton);
            QCOMPARE(boxes.messages,
                     QStringList({readOnlyMessage(diary.path()), diaryStaysUnsealedMessage(diary.path(), nullptr)}));
            QVERIFY(flow.mainWindow() && flow.mainWindow()->isVisible());
            QCOMPARE(boxes.errors.size(), 0);
            QCOMPARE(bytesOf(diary.path()), bytesBefore);
            flow.mainWindow()->close();
        }
        QVERIFY(setMode(diary.path(), 0644));
    }

    // A file the user may not even read is told as such, and left alone.
    void unreadableFileIsTold()
    {
        QTemporaryDir dir;
        const QString path = makeDiary(dir.path());
        const QByteArray bytesBefore = bytesOf(path);
        QVERIFY(setMode(path, 0));
        App::setFolderForTesting(dir.path());
        ScriptedBoxes boxes;
        auto flow = std::make_unique<WindowFlow>();
        flow->start();
        QCOMPARE(boxes.messages.size(), 1);
        qInfo().noquote() << boxes.messages.first();
        QVERIFY(boxes.messages.first().contains(path));
        QVERIFY(boxes.messages.first().contains(QStringLiteral("也许没有读取它的权限")));
        QVERIFY(boxes.messages.first().contains(QStringLiteral("没有权限读取日记文件")));
        QVERIFY(setMode(path, 0644));
        QCOMPARE(bytesOf(path), bytesBefore);
        // The program gone, nothing is left beside the file.
        flow->passwordWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        flow.reset();
        QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("data.sql")});
    }

    void folderTurnsReadOnlyWhileRunning_data()
    {
        QTest::addColumn<Change>("change");
        for (Change change : {Change::Modify, Change::Delete, Change::SaveNew, Change::ChangePassword})
            QTest::newRow(qPrintable(nameOf(change))) << change;
    }
    void folderTurnsReadOnlyWhileRunning()
    {
        QFETCH(Change, change);
        QTemporaryDir dir;
        makeDiary(dir.path());
        const QString description = checkChangeUnderFault(
            dir.path(), change, SqliteReadOnlyDirectory, [&] { QVERIFY(setMode(dir.path(), 0555)); },
            [&] { QVERIFY(setMode(dir.path(), 0755)); });
        setMode(dir.path(), 0755);
        qInfo().noquote() << "run-time error" << SqliteReadOnlyDirectory << description;
    }

    // The system checks a file's permission bits when the file is opened. The
    // main window opened the diary before they changed, so its change is
    // written, whole; the new entry window opens the file afresh, finds it
    // read-only, and its save fails with the window kept open.
    void fileTurnsReadOnlyWhileRunning()
    {
        QTemporaryDir dir;
        const QString path = makeReadOnlyTestDiary(dir.path());
        const QDate yesterday = App::today().addDays(-1);
        App::setFolderForTesting(dir.path());
        ScriptedBoxes boxes;
        Form1 form;
        loadAndShow(form, keyOf(path));
        boxes.messages.clear();
        QVERIFY(setMode(path, 0444));

        const QString todays = QStringLiteral("今天的日记");
        bool stayedOpen = false;
        QString kept;
        QVERIFY(!withNewEntryWindow(form, [&](Form2 *window) {
            window->Text1->setPlainText(todays);
            QTest::mouseClick(window->Command1, Qt::LeftButton);
            stayedOpen = window->isVisible();
            kept = window->Text1->toPlainText();
        }));
        QVERIFY(stayedOpen);
        QCOMPARE(kept, todays);
        QCOMPARE(boxes.errors.size(), 1);
        QCOMPARE(boxes.errors.first().first, SqliteReadOnly);
        QCOMPARE(entriesOn(path, App::today()), QStringList());

        loadDay(form, yesterday);
        const QString typed = QStringLiteral("只读以后改的");
        form.Text1->setPlainText(typed);
        QTest::mouseClick(form.edit, Qt::LeftButton);
        QCOMPARE(boxes.errors.size(), 1);
        QCOMPARE(boxes.messages, QStringList{Form1::ModifiedMessage});
        QCOMPARE(entriesOn(path, yesterday), QStringList{typed});
        QVERIFY(setMode(path, 0644));
        form.close();
    }
};

QTEST_MAIN(TestReadOnlyDiaries)
#include "tst_faults_readonly.moc"
