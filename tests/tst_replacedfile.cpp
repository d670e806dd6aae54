// SPDX-License-Identifier: GPL-3.0-or-later
// The main window stays on the file at the diary's path when a sync service
// puts a new copy there while it is open: the copy is written under a
// temporary name beside the diary and renamed over it, as Syncthing does.
#include "forms/calendarmarks.h"
#include "forms/clicklabel.h"
#include "forms/diaryfollower.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/textarea.h"
#include "shell/appinfo.h"
#include "shell/storemessages.h"
#include "store/datetext.h"
#include "tests/mainwindowtest.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>

class TestReplacedFile : public MainWindowTest
{
    Q_OBJECT

    const QDate today = App::today();
    const QDate shared = today.addDays(-3);  // written on both machines before
    const QDate arrived = today.addDays(-2); // written only on the other machine
    QTemporaryDir elsewhere;

    // A copy of the diary as the other machine has it: a byte copy, under
    // the same password and key, with a day of its own, and the shared day
    // written anew there when `sharedText` says so.
    std::unique_ptr<TestDiary> otherMachinesCopy(const QString &sharedText = QString())
    {
        const QString folder = elsewhere.path() + QStringLiteral("/copy");
        QDir().mkpath(folder);
        QFile::remove(folder + QStringLiteral("/data.sql"));
        if (!QFile::copy(diary->path(), folder + QStringLiteral("/data.sql")))
            return nullptr;
        auto copy = std::make_unique<TestDiary>(folder, TestDiary::Kind::Sealed, TestDiary::Make::Existing);
        if (!sharedText.isEmpty()) {
            copy->exec(QStringLiteral("DELETE FROM yz"));
            copy->addEntry(shared, sharedText);
        }
        copy->addEntry(arrived, QStringLiteral("从另一台电脑来的"));
        return copy;
    }

    // The sync service's way: the new file beside the diary, renamed over it.
    void syncIn(const QString &file)
    {
        const QString temporary = diary->folder() + QStringLiteral("/.syncthing.data.sql.tmp");
        QFile::remove(temporary);
        QVERIFY(QFile::copy(file, temporary));
        QVERIFY(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(diary->path()).constData())
                == 0);
    }

    std::unique_ptr<Form1> openWindowOnSharedDay()
    {
        diary->addEntry(shared, QStringLiteral("两边都有的一天"));
        auto form = openMainWindow();
        loadDay(*form, shared);
        boxes->messages.clear();
        return form;
    }

private slots:
    void init() { startWithNewDiary(); }
    void cleanup()
    {
        QVERIFY(!QApplication::activeModalWidget());
        checkNothingUnexpected();
    }

    // What the window reads comes from the new file: Go, the calendar's
    // marks, and the loaded day nobody typed over.
    void readsComeFromTheNewFile()
    {
        auto form = openWindowOnSharedDay();
        auto copy = otherMachinesCopy(QStringLiteral("另一台电脑改过"));
        QVERIFY(copy);
        syncIn(copy->path());

        // The date label's click is the first read: the loaded day, which
        // nobody typed over, shows the new file's text, and the marks are
        // the new file's.
        QTest::mouseClick(form->Label4, Qt::LeftButton);
        QCOMPARE(textAreaText(form->Text1), QStringLiteral("另一台电脑改过"));
        QVERIFY(form->calendarMarks()->marked().contains(arrived));
        form->MonthView1->hide();
        loadDay(*form, arrived);
        QCOMPARE(textAreaText(form->Text1), QStringLiteral("从另一台电脑来的"));
        QVERIFY(boxes->messages.isEmpty());
    }

    // A save the arriving file lacks (the sync service kept no conflict copy
    // of this machine's file) goes back in as the window follows, and is said.
    void ownSaveTheNewFileLacksComesBack()
    {
        auto form = openWindowOnSharedDay();
        auto copy = otherMachinesCopy(); // from before the save
        QVERIFY(copy);
        form->Text1->setPlainText(QStringLiteral("这台电脑改过"));
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList{Form1::ModifiedMessage});
        boxes->messages.clear();
        syncIn(copy->path());

        QTest::mouseClick(form->Label4, Qt::LeftButton);
        QCOMPARE(boxes->messages.size(), 1);
        QVERIFY2(boxes->messages.first().contains(shared.toString(Qt::ISODate)), qPrintable(boxes->messages.first()));
        QCOMPARE(diary->entriesOn(shared), QList<QVariant>{QStringLiteral("这台电脑改过")});
        QCOMPARE(diary->entriesOn(arrived), QList<QVariant>{QStringLiteral("从另一台电脑来的")});
        QCOMPARE(textAreaText(form->Text1), QStringLiteral("这台电脑改过"));
    }

    // Overwriting, deleting and writing a new entry land in the new file:
    // it keeps the day that only it had.
    void changesLandInTheNewFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("修改日记") << QStringLiteral("modify");
        QTest::newRow("删除日记") << QStringLiteral("delete");
        QTest::newRow("写日记") << QStringLiteral("write");
    }
    void changesLandInTheNewFile()
    {
        QFETCH(QString, action);
        auto form = openWindowOnSharedDay();
        auto copy = otherMachinesCopy();
        QVERIFY(copy);
        syncIn(copy->path());

        if (action == QLatin1String("modify")) {
            form->Text1->setPlainText(QStringLiteral("改过了"));
            QTest::mouseClick(form->edit, Qt::LeftButton);
            QCOMPARE(boxes->messages, QStringList{Form1::ModifiedMessage});
            QCOMPARE(diary->entriesOn(shared), QList<QVariant>{QStringLiteral("改过了")});
        } else if (action == QLatin1String("delete")) {
            boxes->questionAnswers = {true};
            QTest::mouseClick(form->Label2, Qt::LeftButton);
            QCOMPARE(boxes->messages, QStringList{Form1::DeletedMessage});
            QVERIFY(diary->entriesOn(shared).isEmpty());
        } else {
            QVERIFY(withNewEntryWindow(*form, [](Form2 *window) {
                window->Text1->setPlainText(QStringLiteral("今天写的"));
                QTest::mouseClick(window->Command1, Qt::LeftButton);
            }));
            QCOMPARE(diary->entriesOn(today), QList<QVariant>{QStringLiteral("今天写的")});
        }
        QVERIFY(boxes->errors.isEmpty());
        QCOMPARE(diary->entriesOn(arrived), QList<QVariant>{QStringLiteral("从另一台电脑来的")});
    }

    // A diary whose password was changed on the other machine: its password
    // is asked for; a cancel or a wrong one changes nothing and keeps what
    // was typed, the right one carries the change out on the new file.
    void anotherPasswordIsAskedFor()
    {
        auto form = openWindowOnSharedDay();
        TestDiary other(elsewhere.path());
        other.addEntry(shared, QStringLiteral("那边的版本"));
        syncIn(other.path());
        form->Text1->setPlainText(QStringLiteral("这边打的字"));

        boxes->answers = {QString(), QStringLiteral("wrong")};
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QCOMPARE(boxes->prompts,
                 QStringList({DiaryFollower::ReplacedPasswordPrompt, DiaryFollower::ReplacedPasswordPrompt}));
        QCOMPARE(boxes->messages, QStringList{DiaryFollower::ReplacedWrongPasswordMessage});
        QCOMPARE(textAreaText(form->Text1), QStringLiteral("这边打的字"));
        QCOMPARE(diary->entriesOn(shared), QList<QVariant>{QStringLiteral("那边的版本")});

        boxes->messages.clear();
        boxes->answers = {TestDiary::Password};
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList{Form1::ModifiedMessage});
        QCOMPARE(diary->entriesOn(shared), QList<QVariant>{QStringLiteral("这边打的字")});
        // The window goes on with the new key without asking again.
        boxes->prompts.clear();
        loadDay(*form, shared);
        QVERIFY(boxes->prompts.isEmpty());
        QCOMPARE(textAreaText(form->Text1), QStringLiteral("这边打的字"));
    }

    // Something that is no diary in its place, or nothing at all: told,
    // and nothing changes, neither the file there nor the typed text.
    void noDiaryInItsPlaceChangesNothing_data()
    {
        QTest::addColumn<bool>("vanished");
        QTest::newRow("not a diary") << false;
        QTest::newRow("gone") << true;
    }
    void noDiaryInItsPlaceChangesNothing()
    {
        QFETCH(bool, vanished);
        auto form = openWindowOnSharedDay();
        const QByteArray notADiary = "这不是日记\n";
        if (vanished) {
            QVERIFY(QFile::remove(diary->path()));
        } else {
            const QString text = elsewhere.filePath(QStringLiteral("note.txt"));
            QFile note(text);
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write(notADiary);
            note.close();
            syncIn(text);
        }
        form->Text1->setPlainText(QStringLiteral("这边打的字"));
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QCOMPARE(boxes->messages.size(), 1);
        QVERIFY2(boxes->messages.first().contains(vanished ? QStringLiteral("不见了") : QStringLiteral("打不开")),
                 qPrintable(boxes->messages.first()));
        QVERIFY(boxes->errors.isEmpty());
        QCOMPARE(textAreaText(form->Text1), QStringLiteral("这边打的字"));
        if (vanished) {
            QVERIFY(!QFile::exists(diary->path()));
        } else {
            QFile left(diary->path());
            QVERIFY(left.open(QIODevice::ReadOnly));
            QCOMPARE(left.readAll(), notADiary);
        }
    }
};

QTEST_MAIN(TestReplacedFile)
#include "tst_replacedfile.moc"
