// SPDX-License-Identifier: GPL-3.0-or-later
// Every change a user can make: today's entry in the new entry window,
// overwriting and deleting the loaded entry, and changing the password. The
// file is checked through a connection of its own after each change.
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/textarea.h"
#include "shell/appinfo.h"
#include "shell/boxes.h"
#include "store/datetext.h"
#include "store/password.h"
#include "tests/mainwindowtest.h"

#include <QApplication>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Each test starts from a new diary and a main window driven through scripted boxes. today is read
// once, when the test object is built, and the checks compare rows against that date unless a test
// sets its own clock.
class TestChanges : public MainWindowTest
{
    Q_OBJECT

    const QDate today = App::today();

    // The main window as the user first sees it, its opening message answered.
    std::unique_ptr<Form1> openMainWindow()
    {
        // Clears the opening message, so a test's checks see only messages its own steps caused.
        auto form = MainWindowTest::openMainWindow();
        boxes->messages.clear();
        return form;
    }

    // Modify clicks the edit label, Delete clicks Label2; data tables carry the value as an int
    // and cast it back.
    enum Action { Modify, Delete };
    static void click(Form1 &form, Action action)
    {
        QTest::mouseClick(action == Modify ? form.edit : form.Label2, Qt::LeftButton);
    }

private slots:
    void init() { startWithNewDiary(); }
    void cleanup()
    {
        // A dialog a test left open fails it here, before it could block the next test.
        QVERIFY(!QApplication::activeModalWidget());
        checkNothingUnexpected();
    }

    // --- The new entry window ------------------------------------------------

    void newEntryWindowLayout()
    {
        // The new entry window's fixed size and pixel geometry, its captions, the save button
        // holding the focus as it opens, and Return inside the text area. The helper's result is
        // true here once the window has closed after the callback.
        auto form = openMainWindow();
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            QCOMPARE(window->size(), QSize(307, 231));
            QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(window->isModal());
            QCOMPARE(window->Frame1->geometry(), QRect(4, 0, 297, 193));
            QCOMPARE(window->Text1->geometry(), QRect(8, 16, 281, 169));
            QCOMPARE(window->Frame2->geometry(), QRect(152, 192, 145, 33));
            QCOMPARE(window->Command1->geometry(), QRect(16, 11, 49, 17));
            QCOMPARE(window->Command2->geometry(), QRect(80, 11, 49, 17));
            QCOMPARE(window->Command1->text(), QStringLiteral("写好了"));
            QCOMPARE(window->Command2->text(), QStringLiteral("不写了"));
            // The focus settles only after the window shows, hence the retrying compare.
            QTRY_COMPARE(QApplication::focusWidget(), window->Command1);
            savePicture(window, QStringLiteral("new-entry-window"));
            // Enter in the text area starts a new line.
            window->Text1->setFocus();
            QTest::keyClicks(window->Text1, QStringLiteral("a"));
            QTest::keyClick(window->Text1, Qt::Key_Return);
            QTest::keyClicks(window->Text1, QStringLiteral("b"));
            // Return in the text area left the window open: it did not press the save button.
            QVERIFY(window->isVisible());
            QCOMPARE(window->Text1->toPlainText(), QStringLiteral("a\nb"));
            // Text was typed, so 不写了 asks first; the queued answer true lets the text go, and
            // nothing is saved.
            boxes->questionAnswers = {true};
            QTest::mouseClick(window->Command2, Qt::LeftButton);
        }));
        QCOMPARE(diary->entryCount(), 0);
        QCOMPARE(boxes->messages, QStringList());
    }

    // Line breaks, blanks at both ends and a line shaped like SQL must all come back from
    // entriesOn exactly as typed.
    void savingToday_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << QStringLiteral("今天很开心。");
        QTest::newRow("line breaks kept") << QStringLiteral("第一行\n\n第三行\n");
        QTest::newRow("blanks kept") << QStringLiteral("  both ends  ");
        QTest::newRow("looks like SQL") << QStringLiteral("'); DROP TABLE yz; --");
    }
    void savingToday()
    {
        QFETCH(QString, text);
        // Yesterday's row makes the diary non-empty without touching today.
        diary->addEntry(today.addDays(-1), QStringLiteral("yesterday"));
        auto form = openMainWindow();
        form->Text1->setPlainText(QStringLiteral("main window text"));
        // The data control's query, kept to show that the save leaves it alone.
        const QString queryBefore = form->Data1.RecordSource();
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            window->Text1->setPlainText(text);
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        // entriesOn reads the rows stored at today's midnight exactly.
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{text});
        QCOMPARE(boxes->messages, QStringList());
        // The main window re-reads nothing.
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("main window text"));
        QCOMPARE(form->Data1.RecordSource(), queryBefore);
        // The recordset still sits before its first row: nothing was read back into the main
        // window.
        QVERIFY(form->Data1.Recordset().BOF());

        // A second opening is refused before anything is typed.
        QVERIFY(!newEntryWindowOpens(*form));
        QCOMPARE(boxes->messages, QStringList{Form2::AlreadyWrittenMessage});
        // Today still holds the one row saved above.
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{text});

        // Loading today shows the new entry when it has text (the main
        // window's own text, typed, goes as the user says).
        boxes->questionAnswers = {true};
        // The main window's text was put there before, and the answer true lets it go, so loading
        // today may replace it.
        loadDay(*form, today);
        QCOMPARE(form->Text1->toPlainText(), text);
    }

    // Today already written: the write label and its key say so at once and
    // open nothing; so does a second row, and nothing is added.
    void writingAWrittenDayOpensNothing_data()
    {
        // rows counts today's rows stored before the window is asked for; byKey opens it with
        // Ctrl+N instead of clicking the write label.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("one row") << 1 << false;
        QTest::newRow("two rows") << 2 << false;
        QTest::newRow("one row, ctrl+n") << 1 << true;
    }
    void writingAWrittenDayOpensNothing()
    {
        QFETCH(int, rows);
        QFETCH(bool, byKey);
        // Two rows for one day can exist in the file, and the refusal holds for them too.
        for (int row = 0; row < rows; ++row)
            diary->addEntry(today, QStringLiteral("row %1").arg(row));
        auto form = openMainWindow();
        form->Text1->setPlainText(QStringLiteral("main window text"));
        // The trigger is passed in so each row chooses label or key; opened is false when no new
        // entry window appeared.
        const bool opened = newEntryWindowOpens(*form, [&] {
            if (byKey)
                QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_N));
            else
                QTest::mouseClick(form->write, Qt::LeftButton);
        });
        QVERIFY(!opened);
        QCOMPARE(boxes->messages, QStringList{Form2::AlreadyWrittenMessage});
        // Still exactly the rows added above: the refusal added none.
        QCOMPARE(diary->entriesOn(today).size(), rows);
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("main window text"));
    }

    // The day turns while the window is open, onto a day already written:
    // the save is refused, as it always was, and adds nothing.
    void dayTurnsOntoAWrittenDay()
    {
        // With the window closed, the clock reads 2026-12-13, which has no row, so the window
        // opens. While it is the active modal widget, the clock reads 2026-12-14, already written,
        // so the save meets that written day.
        const QDate before(2026, 12, 13);
        const QDate after = before.addDays(1);
        diary->addEntry(after, QStringLiteral("already written"));
        auto form = openMainWindow();
        App::setClockForTesting([&] { return QApplication::activeModalWidget() ? after : before; });
        // Puts the real clock back when the test leaves, also when a check fails early.
        const auto realClock = qScopeGuard([] { App::setClockForTesting({}); });
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            window->Text1->setPlainText(QStringLiteral("written across midnight"));
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        QCOMPARE(boxes->messages, QStringList{Form2::AlreadyWrittenMessage});
        // Nothing lands on 13 December, and 14 December keeps its single row.
        QCOMPARE(diary->entriesOn(before), QList<QVariant>());
        QCOMPARE(diary->entriesOn(after), QList<QVariant>{QStringLiteral("already written")});
    }

    // Midnight strikes between the check for today's row and the new row:
    // the save reads the clock once, so the row lands on the day it checked,
    // never as a second row of the next day.
    void savingAcrossMidnightMakesNoSecondRow()
    {
        const QDate before(2026, 12, 13);
        const QDate after = before.addDays(1);
        diary->addEntry(after, QStringLiteral("already written"));
        auto form = openMainWindow();
        // The write label's look, then the save's own.
        int readings = 0;
        // Readings 0 and 1 give 2026-12-13, and every later one gives 2026-12-14. So a save taking
        // a reading of its own after the write label's two would see a written day.
        App::setClockForTesting([&] { return readings++ < 2 ? before : after; });
        // Calls pinToday when the test leaves, whichever way it leaves.
        const auto pinnedClock = qScopeGuard([] { pinToday(); });
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            window->Text1->setPlainText(QStringLiteral("just before midnight"));
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        // The row lands on 13 December, and 14 December keeps only its old row.
        QCOMPARE(diary->entriesOn(before), QList<QVariant>{QStringLiteral("just before midnight")});
        QCOMPARE(diary->entriesOn(after), QList<QVariant>{QStringLiteral("already written")});
    }

    void aTimeOfDayDoesNotBlockToday()
    {
        // addRow stores today with a 10:00:00 time of day, not at midnight. The day is not blocked
        // by it, and entriesOn, reading midnight rows only, shows the new entry alone.
        diary->addRow(today.toString(Qt::ISODate) + QStringLiteral(" 10:00:00"), QStringLiteral("odd row"));
        auto form = openMainWindow();
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            window->Text1->setPlainText(QStringLiteral("real entry"));
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{QStringLiteral("real entry")});
    }

    // Text typed in the new entry window goes only when the user says so,
    // however the window is left without saving; with nothing typed nothing
    // is asked. Shift+Tab from the text area lands on 不写了.
    void leavingTheNewEntryWindow_data()
    {
        // Four ways of leaving by three cases gives twelve rows. An empty answer list means no
        // question is expected. false answers 继续写 and keeps the window open; true answers 放弃 and
        // closes it.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<bool>>("answers"); // to the question
        QTest::addColumn<bool>("closes");
        for (const char *how : {"不写了", "Escape", "shift+Tab, Return", "closed"}) {
            QTest::addRow("%s, nothing typed", how) << QString::fromUtf8(how) << QString() << QList<bool>() << true;
            QTest::addRow("%s, typed, 继续写", how)
                << QString::fromUtf8(how) << QStringLiteral("half a line") << QList<bool>{false} << false;
            QTest::addRow("%s, typed, 放弃", how)
                << QString::fromUtf8(how) << QStringLiteral("half a line") << QList<bool>{true} << true;
        }
    }
    void leavingTheNewEntryWindow()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, closes);
        auto form = openMainWindow();
        boxes->questionAnswers = answers;
        // The window is gone once withNewEntryWindow returns, so what the checks need is captured
        // inside the callback.
        bool stayedOpen = false;
        QString kept;
        QWidget *focusAfter = nullptr;
        const bool closed = withNewEntryWindow(*form, [&](Form2 *window) {
            window->Text1->setFocus();
            // Keys reach the text area only once the focus is there.
            QTRY_COMPARE(QApplication::focusWidget(), window->Text1);
            QTest::keyClicks(window->Text1, typed);
            if (how == QLatin1String("不写了")) {
                QTest::mouseClick(window->Command2, Qt::LeftButton);
            } else if (how == QLatin1String("Escape")) {
                QTest::keyClick(window->Text1, Qt::Key_Escape);
            } else if (how == QLatin1String("closed")) {
                window->close();
            } else {
                // Shift+Tab arrives as Key_Backtab. The focus must land on 不写了 before Return
                // presses it.
                QTest::keyClick(window->Text1, Qt::Key_Backtab, Qt::ShiftModifier);
                QCOMPARE(QApplication::focusWidget(), window->Command2);
                QTest::keyClick(window->Command2, Qt::Key_Return);
            }
            stayedOpen = window->isVisible();
            kept = window->Text1->toPlainText();
            focusAfter = QApplication::focusWidget();
            if (stayedOpen) // 继续写: back to writing
                QCOMPARE(focusAfter, window->Text1);
        });
        // closed is the helper's result, true when the window went; it must match what the row
        // expects.
        QCOMPARE(closed, closes);
        QCOMPARE(stayedOpen, !closes);
        if (typed.isEmpty()) {
            QCOMPARE(boxes->questions, QStringList());
        } else {
            QCOMPARE(boxes->questions, QStringList{DiscardTypedTextQuestion});
            // The buttons come in the order 放弃, then 继续写.
            QCOMPARE(boxes->questionButtons.first(), QStringList({QStringLiteral("放弃"), QStringLiteral("继续写")}));
        }
        // Every queued answer was used, so the question was asked just as often as the row
        // expected.
        QVERIFY(boxes->questionAnswers.isEmpty());
        if (stayedOpen)
            QCOMPARE(kept, typed);
        // None of the ways of leaving saves anything.
        QCOMPARE(diary->entryCount(), 0);
        QCOMPARE(boxes->messages, QStringList());
    }

    void enterAtOncePressesSave_data()
    {
        // The save button holds the focus as the window opens, and both Return and Space press it.
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void enterAtOncePressesSave()
    {
        QFETCH(int, key);
        auto form = openMainWindow();
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            QTRY_COMPARE(QApplication::focusWidget(), window->Command1);
            QTest::keyClick(window->Command1, Qt::Key(key));
        }));
        // An empty text is saved as an empty string, not refused.
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{QString()});
    }

    // A stray key stores an empty entry (the save button has the focus as
    // the window opens): the day is not blocked by it. It is not marked on
    // the calendar, the write label opens again, and its save takes the
    // empty row's place.
    void emptyEntryNeverBlocksItsDay()
    {
        auto form = openMainWindow();
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            QTRY_COMPARE(QApplication::focusWidget(), window->Command1);
            QTest::keyClick(window->Command1, Qt::Key_Return);
        }));
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{QString()});
        // The empty row does not count as a day with an entry.
        QCOMPARE(form->Data1.daysWithEntries(today.addDays(-1), today), QList<QDate>());
        boxes->messages.clear();
        // The window opens again for a day holding only the empty row.
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            window->Text1->setPlainText(QStringLiteral("这才是今天的日记"));
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        QCOMPARE(boxes->messages, QStringList());
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{QStringLiteral("这才是今天的日记")});
        // One row in all: the save replaced the empty row instead of adding a second.
        QCOMPARE(diary->entryCount(), 1);
        QCOMPARE(form->Data1.daysWithEntries(today.addDays(-1), today), QList<QDate>{today});
        // Now that today holds text, the window no longer opens.
        QVERIFY(!newEntryWindowOpens(*form));
    }

    // A day missed is written later: Go on it, then Ctrl+Shift+N opens the
    // new entry window for that day, which names it; Ctrl+Enter saves. A
    // written day and a day to come are refused at once.
    void writingTheLoadedDay_data()
    {
        // -40 and +3 days from today. A past day without a row opens the window; a written past
        // day and a coming day are refused.
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a past day") << -40 << false << false;
        QTest::newRow("a written day") << -40 << true << true;
        QTest::newRow("a day to come") << 3 << false << true;
    }
    void writingTheLoadedDay()
    {
        QFETCH(int, daysFromToday);
        QFETCH(bool, written);
        QFETCH(bool, refused);
        const QDate day = today.addDays(daysFromToday);
        // Used only by refused rows: a written day gets the message naming it in DateText's form,
        // and a coming day gets the future-day message.
        const QString refusal
            = written ? Form2::dayAlreadyWrittenMessage(DateText::fromDate(day)) : Form1::FutureDayMessage;
        // Today already has a row, so the save must go to the loaded day and not to today.
        diary->addEntry(today, QStringLiteral("today"));
        if (written)
            diary->addEntry(day, QStringLiteral("已经写了"));
        auto form = openActiveWindow();
        QVERIFY(form);
        loadDay(*form, day);
        boxes->messages.clear();
        const auto writeKey = [&] { press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)); };
        if (refused) {
            QVERIFY(!newEntryWindowOpens(*form, writeKey));
            QCOMPARE(boxes->messages, QStringList{refusal});
            QCOMPARE(diary->entriesOn(day), written ? QList<QVariant>{QStringLiteral("已经写了")} : QList<QVariant>());
            // A refused row ends here with nothing added.
            return;
        }
        QString frameTitle;
        QVERIFY(withNewEntryWindow(
            *form,
            [&](Form2 *window) {
                frameTitle = window->Frame1->title();
                QVERIFY(QTest::qWaitForWindowActive(window)); // its keys are its own
                window->Text1->setFocus();
                window->Text1->insertPlainText(QStringLiteral("补写的"));
                // Ctrl+Enter in the text area saves.
                QTest::keySequence(window->Text1, QKeySequence(Qt::CTRL | Qt::Key_Return));
            },
            writeKey));
        // The frame's title names the loaded day, not today.
        QCOMPARE(frameTitle, Form2::dayLine(day));
        QCOMPARE(diary->entriesOn(day), QList<QVariant>{QStringLiteral("补写的")});
        // Today's row is left as it was.
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{QStringLiteral("today")});
        QCOMPARE(boxes->messages, QStringList());
    }

    void clockRunsWhileTheWindowIsOpen()
    {
        auto form = openMainWindow();
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            const QString before = form->Label3->text();
            // The main window's clock label keeps changing, within five seconds, while the new
            // entry window is modal.
            QTRY_VERIFY_WITH_TIMEOUT(form->Label3->text() != before, 5000);
            // Clicks on the main window have no effect meanwhile.
            QVERIFY(QApplication::activeModalWidget() == window);
            // Nothing was typed, so 不写了 closes without asking.
            QTest::mouseClick(window->Command2, Qt::LeftButton);
        }));
    }

    // --- Overwriting and deleting ---------------------------------------------

    void emptyTextAreaIsRefused_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("modify") << int(Modify);
        QTest::newRow("delete") << int(Delete);
    }
    // Today has a row but nothing is loaded, and the text area is empty. The empty-text refusal
    // comes first here, while noLoadedEntry, with text typed in the same state, gets
    // ChooseDayFirstMessage.
    void emptyTextAreaIsRefused()
    {
        QFETCH(int, action);
        diary->addEntry(today, QStringLiteral("today"));
        auto form = openMainWindow();
        click(*form, Action(action));
        QCOMPARE(boxes->messages,
                 QStringList{action == Modify ? Form1::EmptyCannotModifyMessage : Form1::EmptyCannotDeleteMessage});
        // Today's row is untouched.
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{QStringLiteral("today")});
    }

    void actsOnTheLoadedEntry_data()
    {
        // Text of blanks only or line breaks only still counts as text to overwrite with. A row
        // whose stored text is Null or an empty string can still be overwritten.
        QTest::addColumn<bool>("isToday");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("today, loaded") << true << QVariant(QStringLiteral("old")) << QStringLiteral("new");
        QTest::newRow("a loaded day") << false << QVariant(QStringLiteral("old")) << QStringLiteral("new");
        QTest::newRow("a loaded day, blanks") << false << QVariant(QStringLiteral("old")) << QStringLiteral("   ");
        QTest::newRow("a loaded day, line breaks")
            << false << QVariant(QStringLiteral("old")) << QStringLiteral("\n\n");
        QTest::newRow("a loaded day with a Null text") << false << QVariant() << QStringLiteral("filled in");
        QTest::newRow("a loaded day with an empty text") << false << QVariant(QString()) << QStringLiteral("x");
    }
    void actsOnTheLoadedEntry()
    {
        QFETCH(bool, isToday);
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        // 29 February 2024, a leap day, for the rows not on today.
        const QDate day = isToday ? today : QDate(2024, 2, 29);
        diary->addEntry(day, stored);
        // The day before and, for past days, today hold rows that must survive every step.
        diary->addEntry(day.addDays(-1), QStringLiteral("the day before"));
        if (!isToday)
            diary->addEntry(today, QStringLiteral("today"));
        // Rows before the overwrites; only the delete changes this count.
        const int rowsBefore = diary->entryCount();

        // Overwrite, twice: each time with what the text area then holds.
        auto form = openMainWindow();
        loadDay(*form, day);
        boxes->messages.clear();
        form->Text1->setPlainText(typed);
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList{Form1::ModifiedMessage});
        // The row keeps its day: entriesOn reads the day's midnight exactly.
        QCOMPARE(diary->entriesOn(day), QList<QVariant>{typed});
        // A second overwrite hits the same row: the day still holds one row, now with the new
        // text.
        form->Text1->setPlainText(typed + QStringLiteral("!"));
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QCOMPARE(diary->entriesOn(day), QList<QVariant>{typed + QStringLiteral("!")});
        QCOMPARE(form->Text1->toPlainText(), typed + QStringLiteral("!"));

        // Delete, once asked: the entry goes, the text area keeps its text.
        boxes->messages.clear();
        boxes->questionAnswers = {true};
        QTest::mouseClick(form->Label2, Qt::LeftButton);
        // The question names the day in DateText's form.
        QCOMPARE(boxes->questions, QStringList{Form1::deleteQuestion(DateText::fromDate(day))});
        QCOMPARE(boxes->messages, QStringList{Form1::DeletedMessage});
        QCOMPARE(diary->entriesOn(day), QList<QVariant>());
        // One row fewer, with the neighbouring rows kept.
        QCOMPARE(diary->entryCount(), rowsBefore - 1);
        QCOMPARE(form->Text1->toPlainText(), typed + QStringLiteral("!"));

        // Nothing is loaded now: both labels refuse and nothing is written.
        boxes->messages.clear();
        // After the delete nothing is loaded. Each label gives its no-entry message, and Label2
        // does not ask again, so there is still one question in all.
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QTest::mouseClick(form->Label2, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList({Form1::NoEntryCannotModifyMessage, Form1::NoEntryCannotDeleteMessage}));
        QCOMPARE(boxes->questions.size(), 1);
        QCOMPARE(diary->entryCount(), rowsBefore - 1);
    }

    // Deleting asks first, naming the day as the window shows it; 删除 goes
    // on, 取消 (the default) keeps the entry and says nothing. The key asks
    // as the label does.
    void deletionAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("删除") << true << false;
        QTest::newRow("取消") << false << false;
        QTest::newRow("ctrl+shift+d, 删除") << true << true;
        QTest::newRow("ctrl+shift+d, 取消") << false << true;
    }
    void deletionAsksFirst()
    {
        QFETCH(bool, answer);
        QFETCH(bool, byKey);
        // 31 January 2025, with today's row beside it.
        const QDate day(2025, 1, 31);
        diary->addEntry(today, QStringLiteral("today"));
        diary->addEntry(day, QStringLiteral("that day"));
        auto form = openMainWindow();
        loadDay(*form, day);
        boxes->messages.clear();
        boxes->questionAnswers = {answer};
        if (byKey)
            QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
        else
            QTest::mouseClick(form->Label2, Qt::LeftButton);
        // The question's wording in full, with the day in DateText's form.
        QCOMPARE(boxes->questions, QStringList{QStringLiteral("确定要删除%1的日记吗?").arg(DateText::fromDate(day))});
        // 删除 first, then 取消.
        QCOMPARE(boxes->questionButtons.first(), QStringList({QStringLiteral("删除"), QStringLiteral("取消")}));
        QCOMPARE(boxes->messages, answer ? QStringList{Form1::DeletedMessage} : QStringList());
        QCOMPARE(diary->entriesOn(day), answer ? QList<QVariant>() : QList<QVariant>{QStringLiteral("that day")});
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{QStringLiteral("today")});
        // The text area keeps the entry's text either way.
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("that day"));
    }

    // The go label replaces the text area's text: what the user typed or
    // changed there goes only when the user says so; what the window put
    // there itself (a loaded, overwritten or deleted entry) goes unasked.
    void goAsksBeforeEditsAreLost_data()
    {
        // "untouched" loads the day and types nothing. "edited" appends text, and "typed after
        // opening" types with no day loaded. "typed on an empty day" loads 1 February 2025, which
        // has no row. "overwritten" and "deleted" append and then save or delete, after which
        // nothing is asked.
        QTest::addColumn<QString>("before"); // what happens before the go label
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("discard"); // the answer, when asked
        QTest::newRow("loaded, untouched") << "untouched" << false << false;
        QTest::newRow("loaded, edited, 放弃") << "edited" << true << true;
        QTest::newRow("loaded, edited, 继续写") << "edited" << true << false;
        QTest::newRow("typed after opening, 继续写") << "typed after opening" << true << false;
        QTest::newRow("typed on a day without an entry, 放弃") << "typed on an empty day" << true << true;
        QTest::newRow("edited, then overwritten") << "overwritten" << false << false;
        QTest::newRow("edited, then deleted") << "deleted" << false << false;
    }
    void goAsksBeforeEditsAreLost()
    {
        QFETCH(QString, before);
        QFETCH(bool, asks);
        QFETCH(bool, discard);
        const QDate day(2025, 3, 1), next(2025, 3, 2);
        diary->addEntry(today, QStringLiteral("today"));
        diary->addEntry(day, QStringLiteral("first day"));
        diary->addEntry(next, QStringLiteral("next day"));
        auto form = openMainWindow();
        if (before == QLatin1String("typed on an empty day"))
            loadDay(*form, QDate(2025, 2, 1));
        else if (before != QLatin1String("typed after opening"))
            loadDay(*form, day);
        // Every case but "untouched" appends " and more" at the end of the text area.
        if (before != QLatin1String("untouched")) {
            form->Text1->setFocus();
            form->Text1->moveCursor(QTextCursor::End);
            QTest::keyClicks(form->Text1, QStringLiteral(" and more"));
        }
        if (before == QLatin1String("overwritten"))
            QTest::mouseClick(form->edit, Qt::LeftButton);
        if (before == QLatin1String("deleted")) {
            boxes->questionAnswers = {true};
            QTest::mouseClick(form->Label2, Qt::LeftButton);
        }
        const QString shownBefore = form->Text1->toPlainText();
        // Earlier questions and messages are cleared, so only the go's are compared; an answer is
        // queued only when a question is expected.
        boxes->questions.clear();
        boxes->messages.clear();
        boxes->questionAnswers = asks ? QList<bool>{discard} : QList<bool>();

        // Loading 2 March 2025 is the go under test.
        loadDay(*form, next);
        QCOMPARE(boxes->questions, asks ? QStringList{DiscardTypedTextQuestion} : QStringList());
        // The text is replaced when no question was asked or when 放弃 was answered; with 继续写 it
        // keeps what was shown, edits included.
        QCOMPARE(form->Text1->toPlainText(), !asks || discard ? QStringLiteral("next day") : shownBefore);
        QCOMPARE(boxes->messages, QStringList());
    }

    // What the user left untouched is stored as it was; an entry with CRLF
    // breaks keeps them when it is edited.
    void overwritingKeepsTheEntrysOwnText_data()
    {
        // An untouched entry is stored as it was, lone CR and CRLF included. When edited, "a\r\nb"
        // plus "!" keeps its CRLF as "a\r\nb!", while "a\r\nb\nc" with mixed breaks comes back as
        // "a\nb\nc!". A no-break space stays.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CRLF, untouched") << "a\r\nb\r\n" << QString() << "a\r\nb\r\n";
        QTest::newRow("CRLF, edited") << "a\r\nb"
                                      << "!"
                                      << "a\r\nb!";
        QTest::newRow("CR, untouched") << "a\rb" << QString() << "a\rb";
        QTest::newRow("mixed breaks, edited") << "a\r\nb\nc"
                                              << "!"
                                              << "a\nb\nc!";
        QTest::newRow("no-break space, edited") << "a\u00a0b"
                                                << "!"
                                                << "a\u00a0b!";
    }
    void overwritingKeepsTheEntrysOwnText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        const QDate day(2022, 8, 9);
        diary->addEntry(today, QStringLiteral("today"));
        diary->addEntry(day, stored);
        auto form = openMainWindow();
        loadDay(*form, day);
        // Rows with an empty edit overwrite without typing anything.
        if (!edit.isEmpty()) {
            form->Text1->setFocus();
            form->Text1->moveCursor(QTextCursor::End);
            QTest::keyClicks(form->Text1, edit);
        }
        // Overwriting with what the text area holds must report the change.
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList{Form1::ModifiedMessage});
        QCOMPARE(diary->entriesOn(day), QList<QVariant>{expected});
    }

    void noLoadedEntry_data()
    {
        // Five states by two actions gives ten rows.
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("action");
        for (const char *state : {"today has no row", "today written, not loaded", "a day without a row",
                                  "whole diary open", "day taken, not loaded"}) {
            QTest::addRow("%s, modify", state) << QString::fromLatin1(state) << int(Modify);
            QTest::addRow("%s, delete", state) << QString::fromLatin1(state) << int(Delete);
        }
    }
    void noLoadedEntry()
    {
        QFETCH(QString, state);
        QFETCH(int, action);
        // A row far in the past that no refusal may touch.
        diary->addEntry(QDate(2001, 1, 1), QStringLiteral("the diary's first row"));
        if (state != QLatin1String("today has no row"))
            diary->addEntry(today, QStringLiteral("today"));
        auto form = openMainWindow();
        // As the window opens, today's row is current but not on show: it is
        // never overwritten or deleted with text the user has not seen.
        QString expected = Form1::ChooseDayFirstMessage;
        // A day without a row is loaded, so the refusal names the missing entry instead of asking
        // for a day; the load's own messages are cleared.
        if (state == QLatin1String("a day without a row")) {
            expected = action == Modify ? Form1::NoEntryCannotModifyMessage : Form1::NoEntryCannotDeleteMessage;
            loadDay(*form, QDate(2020, 6, 15));
            boxes->messages.clear();
        } else if (state == QLatin1String("whole diary open")) {
            // Clicking Label4 gives the "whole diary open" state.
            QTest::mouseClick(form->Label4, Qt::LeftButton);
        } else if (state == QLatin1String("day taken, not loaded")) {
            QTest::mouseClick(form->Label4, Qt::LeftButton);
            // A calendar day is clicked after Label4 but not loaded, and the refusal still asks
            // for a day first.
            clickCalendarDay(form->MonthView1, QDate(2001, 1, 1));
        }
        form->Text1->setPlainText(QStringLiteral("typed"));
        click(*form, Action(action));
        QCOMPARE(boxes->messages, QStringList{expected});
        QCOMPARE(diary->entriesOn(QDate(2001, 1, 1)), QList<QVariant>{QStringLiteral("the diary's first row")});
        // One row when today has none, two otherwise: nothing added or removed.
        QCOMPARE(diary->entryCount(), state == QLatin1String("today has no row") ? 1 : 2);
        if (state != QLatin1String("today has no row"))
            QCOMPARE(diary->entriesOn(today), QList<QVariant>{QStringLiteral("today")});
        // The typed text stays in the text area.
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("typed"));
    }

    void todayWrittenLaterIsNotLoadedUntilChosen()
    {
        // Writing today in the new entry window does not load it: overwriting is refused until
        // today is loaded.
        auto form = openMainWindow();
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            window->Text1->setPlainText(QStringLiteral("written now"));
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        form->Text1->setPlainText(QStringLiteral("changed"));
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList{Form1::ChooseDayFirstMessage});
        boxes->questionAnswers = {true}; // the typed text goes
        loadDay(*form, today);
        form->Text1->setPlainText(QStringLiteral("changed"));
        QTest::mouseClick(form->edit, Qt::LeftButton);
        // Once today is loaded, the overwrite reaches its row.
        QCOMPARE(diary->entriesOn(today), QList<QVariant>{QStringLiteral("changed")});
    }

    void twoRowsForADay()
    {
        // Two rows for one day. The delete removes the loaded one, "first", and the text area
        // keeps showing its text.
        const QDate day(2023, 4, 5);
        diary->addEntry(today, QStringLiteral("today"));
        diary->addEntry(day, QStringLiteral("first"));
        diary->addEntry(day, QStringLiteral("second"));
        auto form = openMainWindow();
        loadDay(*form, day);
        boxes->questionAnswers = {true};
        QTest::mouseClick(form->Label2, Qt::LeftButton);
        QCOMPARE(diary->entriesOn(day), QList<QVariant>{QStringLiteral("second")});
        // The second row is now the loaded entry.
        QTest::mouseClick(form->edit, Qt::LeftButton);
        // Overwriting the second row writes the text area's "first" into it.
        QCOMPARE(diary->entriesOn(day), QList<QVariant>{QStringLiteral("first")});
    }

    // --- Changing the password ------------------------------------------------

    void changePassword_data()
    {
        // Answers go in order to the old, new and repeated prompts, and a null QString stands for
        // a cancelled box. An empty message means none is shown. An empty nowOpensWith means the
        // stored password must stay Null.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nowOpensWith");
        const QVariant hash = Password::hash(TestDiary::Password);
        const QString wrong = Form1::WrongPasswordMessage;
        const QString mismatch = Form1::NewPasswordMismatchMessage;
        QTest::newRow("changed") << hash << QStringList{"secret", "n3w 密码", "n3w 密码"} << QString() << "n3w 密码";
        QTest::newRow("blanks kept") << hash << QStringList{"secret", "  x  ", "  x  "} << QString() << "  x  ";
        QTest::newRow("wrong") << hash << QStringList{"guess"} << wrong << "secret";
        // Matching is exact: letter case and a trailing blank both count.
        QTest::newRow("other letter case") << hash << QStringList{"SECRET"} << wrong << "secret";
        QTest::newRow("trailing blank") << hash << QStringList{"secret "} << wrong << "secret";
        QTest::newRow("cancelled") << hash << QStringList{QString()} << wrong << "secret";
        QTest::newRow("empty new password")
            << hash << QStringList{"secret", QString()} << Form1::EmptyNewPasswordMessage << "secret";
        // A typo in either typing of the new password changes nothing.
        QTest::newRow("typed twice, differently")
            << hash << QStringList{"secret", "n3w 密码", "n3w 密马"} << mismatch << "secret";
        QTest::newRow("second typing with a blank")
            << hash << QStringList{"secret", "new", "new "} << mismatch << "secret";
        QTest::newRow("second typing cancelled")
            << hash << QStringList{"secret", "new", QString()} << mismatch << "secret";
        // With a Null stored password no answer matches, and it stays Null.
        QTest::newRow("null password") << QVariant() << QStringList{QString()} << wrong << QString();
        // A clear-text stored password is matched as typed and replaced by a hash; an empty stored
        // text is matched by an empty answer.
        QTest::newRow("clear text") << QVariant(QStringLiteral("plain")) << QStringList{"plain", "hashed", "hashed"}
                                    << QString() << "hashed";
        QTest::newRow("empty stored text")
            << QVariant(QString()) << QStringList{QString(), "fresh", "fresh"} << QString() << "fresh";
        QTest::newRow("200 characters") << hash << QStringList{"secret", QString(200, u'长'), QString(200, u'长')}
                                        << QString() << QString(200, u'长');
    }
    void changePassword()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, answers);
        QFETCH(QString, message);
        QFETCH(QString, nowOpensWith);
        // Sets the pass of every admin row before the second row is added.
        diary->exec(stored.isValid() ? QStringLiteral("UPDATE admin SET pass = '%1'").arg(stored.toString())
                                     : QStringLiteral("UPDATE admin SET pass = NULL"));
        // A second admin row that no change may touch, checked at the end.
        diary->exec(QStringLiteral("INSERT INTO admin (pass) VALUES ('second row')"));
        diary->addEntry(today, QStringLiteral("today"));
        auto form = openMainWindow();
        boxes->answers = answers;
        // Label5 starts the change.
        QTest::mouseClick(form->Label5, Qt::LeftButton);
        QCOMPARE(boxes->messages, message.isEmpty() ? QStringList() : QStringList{message});
        // One prompt per answer given, since each refusal stops the asking. So "wrong" shows only
        // the old-password prompt, and "empty new password" shows two.
        QStringList prompts{Form1::OldPasswordPrompt};
        if (answers.size() > 1)
            prompts << Form1::NewPasswordPrompt;
        if (answers.size() > 2)
            prompts << Form1::NewPasswordAgainPrompt;
        QCOMPARE(boxes->prompts, prompts);
        // Every box hides what is typed; the last one says what becomes of
        // the backups.
        QVERIFY(Form1::NewPasswordAgainPrompt.contains(QStringLiteral("备份")));
        // No box showed its text.
        QVERIFY(!boxes->maskedPrompts.contains(false));
        if (nowOpensWith.isEmpty()) {
            QVERIFY(!diary->storedPassword().isValid());
        } else {
            QVERIFY(Password::matches(diary->storedPassword(), nowOpensWith));
            if (message.isEmpty())
                QVERIFY(Password::isHash(diary->storedPassword()));
            // For a password with blanks at its ends, such as "  x  ", the trimmed "x" must not
            // open: the blanks are part of it.
            if (!nowOpensWith.trimmed().isEmpty() && nowOpensWith != nowOpensWith.trimmed())
                QVERIFY(!Password::matches(diary->storedPassword(), nowOpensWith.trimmed()));
        }
        // storedPassword(1) reads the second admin row, which must still be as inserted.
        QCOMPARE(diary->storedPassword(1), QVariant(QStringLiteral("second row")));
    }

    // The real boxes of a change, typed into key by key: each box's field
    // holds nothing by the time its dialog goes, and the change is made.
    void passwordBoxesEmptiedAsTheyAreRead()
    {
        diary->addEntry(today, QStringLiteral("today"));
        auto form = openMainWindow();
        const QStringList typed{TestDiary::Password, QStringLiteral("n3w pass"), QStringLiteral("n3w pass")};
        QStringList leftInBoxes; // each box's field as its dialog went
        // Answers each real input dialog as it appears: the box's index is its place in the order
        // of arrival, and its text comes from typed.
        const auto answering = answerEachInputDialog([&](QInputDialog *dialog) {
            auto *field = dialog->findChild<QLineEdit *>();
            const qsizetype box = leftInBoxes.size();
            leftInBoxes << QString();
            connect(field, &QLineEdit::textChanged,
                    [&leftInBoxes, box](const QString &text) { leftInBoxes[box] = text; });
            QTest::keyClicks(field, typed.value(box));
            dialog->accept();
        });
        // With no scripted boxes, the real dialogs are shown.
        setBoxes(nullptr);
        // The scripted boxes come back however the test leaves.
        const auto scriptedAgain = qScopeGuard([this] { setBoxes(boxes.get()); });
        QTest::mouseClick(form->Label5, Qt::LeftButton);
        // All three fields were emptied, and the change still went through.
        QCOMPARE(leftInBoxes, QStringList(typed.size(), QString()));
        QVERIFY(Password::matches(diary->storedPassword(), typed.last()));
    }

    void twoChangesInOneRun()
    {
        diary->addEntry(today, QStringLiteral("today"));
        auto form = openMainWindow();
        boxes->answers = {TestDiary::Password, QStringLiteral("first change"), QStringLiteral("first change")};
        QTest::mouseClick(form->Label5, Qt::LeftButton);
        // After the first change, the original password no longer opens.
        boxes->answers = {TestDiary::Password};
        QTest::mouseClick(form->Label5, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList{Form1::WrongPasswordMessage});
        boxes->answers
            = {QStringLiteral("first change"), QStringLiteral("second change"), QStringLiteral("second change")};
        QTest::mouseClick(form->Label5, Qt::LeftButton);
        // Only the one wrong-password message: the successful changes showed none.
        QCOMPARE(boxes->messages.size(), 1);
        QVERIFY(Password::matches(diary->storedPassword(), QStringLiteral("second change")));
    }
};

// QTEST_MAIN gives a full application, which the main window's widgets need.
QTEST_MAIN(TestChanges)
#include "tst_changes.moc"
