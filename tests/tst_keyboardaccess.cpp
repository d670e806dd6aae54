// SPDX-License-Identifier: GPL-3.0-or-later
// The main window from the keyboard and through a screen reader: every
// action's shortcut does what a click on its label does, the calendar takes a
// day by the arrow keys and Enter, and assistive tools meet the labels as
// buttons and the clock as quiet text.
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "store/datetext.h"
#include "store/password.h"
#include "tests/mainwindowtest.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Where the window stands when the key is pressed.
enum class Start {
    // Even in this state the shortcut test puts Edited into the text area, so every row expects
    // Edited to stay shown unless the key reloads or replaces it; no day is loaded, so the date
    // label keeps its prompt.
    Opened,    // just opened: no day chosen, the go label disabled
    DayLoaded, // a day loaded through the calendar and the go label, its text then edited
    Calendar,  // as DayLoaded, then the calendar opened again
};

// Each shortcut case stores Stored on this day before the window opens, so dayEntries can show
// whether the key kept, overwrote or removed it.
const QDate Day(2024, 5, 17);
// Stored is what the diary holds on Day, and Edited is what the text area holds when the key is
// pressed; a row's "shown" tells which one the key leaves in view, e.g. go reloads Stored over
// Edited.
const QString Stored = QStringLiteral("stored words");
const QString Edited = QStringLiteral("edited words");

// Accessibility events sent for each object while a test watches.
QList<QPair<const QObject *, QAccessible::Event>> accessibilityEvents;
void recordAccessibilityEvent(QAccessibleEvent *event)
{
    accessibilityEvents.append({event->object(), event->type()});
}

} // namespace

// Needed so addColumn<Start> and QFETCH can carry the enum through QVariant in the data table.
Q_DECLARE_METATYPE(Start)

class TestKeyboardAccess : public MainWindowTest
{
    Q_OBJECT

private slots:
    // Every test function starts on a new diary and ends with the base class's check, so a message
    // box or prompt left over fails the test that caused it.
    void init() { startWithNewDiary(); }
    void cleanup() { checkNothingUnexpected(); }

    // Each row presses one key sequence in one starting state and lists everything that must hold
    // afterwards, including the input answers and the one question the key may need.
    void shortcuts_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QStringList>("answers");        // for the input boxes, in order
        QTest::addColumn<QString>("newEntry");           // typed into the new entry window and saved
        QTest::addColumn<QStringList>("messages");       // message boxes shown
        QTest::addColumn<QList<QVariant>>("dayEntries"); // stored on Day afterwards
        QTest::addColumn<QString>("shown");              // in the text area afterwards
        QTest::addColumn<bool>("calendarShown");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("password"); // the one that opens the diary afterwards
        QTest::addColumn<bool>("asks");        // a question before a loss, answered to go on

        // Keypad Enter comes as Key_Enter with KeypadModifier, a different combination from
        // Ctrl+Return; both rows expect the same result.
        const QKeySequence write(Qt::CTRL | Qt::Key_N), modify(Qt::CTRL | Qt::Key_S),
            remove(Qt::CTRL | Qt::SHIFT | Qt::Key_D), calendar(Qt::CTRL | Qt::Key_G), go(Qt::CTRL | Qt::Key_Return),
            goKeypad(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)),
            password(Qt::CTRL | Qt::Key_P), close(Qt::CTRL | Qt::Key_Q);
        const QStringList none;
        const QList<QVariant> kept{Stored};
        const QString secret = TestDiary::Password;
        // The password prompts are answered in order: the old password, then the new one twice.
        // The wrong-password row gives one answer only, and the prompt count checked later must
        // match it.
        const QStringList newPassword{secret, QStringLiteral("by-keys"), QStringLiteral("by-keys")};

        // This row's key goes through withNewEntryWindow: the typed words land on today (checked
        // through App::today()) while Day keeps Stored and the text area keeps Edited.
        QTest::newRow("write") << Start::DayLoaded << write << none << "written by keys" << none << kept << Edited
                               << false << false << secret << false;
        QTest::newRow("overwrite") << Start::DayLoaded << modify << none << QString()
                                   << QStringList{Form1::ModifiedMessage} << QList<QVariant>{Edited} << Edited << false
                                   << false << secret << false;
        // Delete asks first (asks is true, answered yes) and leaves no entry on Day, while the
        // text area still shows Edited.
        QTest::newRow("delete") << Start::DayLoaded << remove << none << QString() << QStringList{Form1::DeletedMessage}
                                << QList<QVariant>() << Edited << false << false << secret << true;
        QTest::newRow("open the calendar") << Start::DayLoaded << calendar << none << QString() << none << kept
                                           << Edited << true << false << secret << false;
        // Go replaces the edited text with the stored one, so it asks before the loss, and the
        // text area ends on Stored.
        QTest::newRow("go") << Start::DayLoaded << go << none << QString() << none << kept << Stored << false << false
                            << secret << true;
        QTest::newRow("go, keypad Enter") << Start::DayLoaded << goKeypad << none << QString() << none << kept << Stored
                                          << false << false << secret << true;
        // After this row the diary opens only with "by-keys"; passwordChangedTo switches the later
        // reads to that key.
        QTest::newRow("password") << Start::DayLoaded << password << newPassword << QString() << none << kept << Edited
                                  << false << false << "by-keys" << false;
        QTest::newRow("wrong old password")
            << Start::DayLoaded << password << QStringList{"wrong"} << QString()
            << QStringList{Form1::WrongPasswordMessage} << kept << Edited << false << false << secret << false;
        QTest::newRow("close") << Start::DayLoaded << close << none << QString() << none << kept << Edited << false
                               << true << secret << false;

        // The disabled go label's key does nothing.
        QTest::newRow("go while disabled")
            << Start::Opened << go << none << QString() << none << kept << Edited << false << false << secret << false;

        // Over the calendar the labels take their keys; under it, not.
        QTest::newRow("calendar: overwrite")
            << Start::Calendar << modify << none << QString() << QStringList{Form1::ChooseDayFirstMessage} << kept
            << Edited << true << false << secret << false;
        // Over the calendar close still ends the program (endCalls 1) and the calendar stays
        // visible.
        QTest::newRow("calendar: close") << Start::Calendar << close << none << QString() << none << kept << Edited
                                         << true << true << secret << false;
        // These two labels lie under the calendar, so their keys do nothing and no prompt or
        // message appears.
        QTest::newRow("calendar: go is covered")
            << Start::Calendar << go << none << QString() << none << kept << Edited << true << false << secret << false;
        QTest::newRow("calendar: password is covered") << Start::Calendar << password << none << QString() << none
                                                       << kept << Edited << true << false << secret << false;
    }
    void shortcuts()
    {
        QFETCH(Start, start);
        QFETCH(QKeySequence, keys);
        QFETCH(QStringList, answers);
        QFETCH(QString, newEntry);
        QFETCH(QStringList, messages);
        QFETCH(QList<QVariant>, dayEntries);
        QFETCH(QString, shown);
        QFETCH(bool, calendarShown);
        QFETCH(bool, ended);
        QFETCH(QString, password);
        QFETCH(bool, asks);

        // Stored before the window opens, so loadDay finds it and the go rows have something to
        // reload.
        diary->addEntry(Day, Stored);
        auto form = openActiveWindow();
        QVERIFY(form);
        if (start != Start::Opened)
            loadDay(*form, Day);
        // Set in every start state, so a key that would drop the text must ask first, and one that
        // leaves it can be told apart by "shown".
        form->Text1->setPlainText(Edited);
        // The Calendar start reopens the calendar with a click on the date label after the day was
        // loaded.
        if (start == Start::Calendar)
            QTest::mouseClick(form->Label4, Qt::LeftButton);
        // Makes sure the key lands where a user would be: inside the calendar's focus proxy, or in
        // the text area.
        QCOMPARE(QApplication::focusWidget(), start == Start::Calendar ? form->MonthView1->focusProxy() : form->Text1);
        // No key in the table may change the date label; it is compared again at the end.
        const QString dateLabel = form->Label4->text();
        boxes->messages.clear(); // today is not written: the opening said so
        // Answers are used up in order; the check after the key requires the list to be empty.
        boxes->answers = answers;
        if (asks)
            boxes->questionAnswers = {true};

        if (newEntry.isEmpty()) {
            press(keys);
        } else {
            // The second callback presses the key, which brings up the new entry window; the first
            // types newEntry into it and clicks its Command1 to save, and the window must then be
            // closed.
            const bool closed = withNewEntryWindow(
                *form,
                [&](Form2 *window) {
                    QTest::keyClicks(window->Text1, newEntry);
                    QTest::mouseClick(window->Command1, Qt::LeftButton);
                },
                [&] { press(keys); });
            QVERIFY(closed);
        }

        QCOMPARE(boxes->messages, messages);
        QVERIFY(boxes->answers.isEmpty());
        QCOMPARE(boxes->prompts.size(), answers.size());
        QCOMPARE(boxes->questions.size(), asks ? 1 : 0);
        diary->passwordChangedTo(password); // the entries are read with the key it opens
        QCOMPARE(diary->entriesOn(Day), dayEntries);
        // Today gets an entry only in the row that writes one; every other key must leave today
        // empty.
        QCOMPARE(diary->entriesOn(App::today()), newEntry.isEmpty() ? QList<QVariant>() : QList<QVariant>{newEntry});
        QCOMPARE(form->Text1->toPlainText(), shown);
        QCOMPARE(form->MonthView1->isVisible(), calendarShown);
        QCOMPARE(form->Label4->text(), dateLabel);
        QCOMPARE(boxes->endCalls, ended ? 1 : 0);
        QVERIFY(Password::matches(diary->storedPassword(), password));
        // When the key itself opened the calendar, focus must have moved into it; the Calendar
        // start already checked this before the key.
        if (calendarShown && start != Start::Calendar)
            QCOMPARE(QApplication::focusWidget(), form->MonthView1->focusProxy());
    }

    void calendarKeys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QDate>("taken"); // invalid: none
        // The calendar opens on 2003-12-13, a Saturday.
        QTest::newRow("right, down, Return")
            << QKeySequence(Qt::Key_Right, Qt::Key_Down, Qt::Key_Return) << QDate(2003, 12, 21);
        // From the 13th, Left gives the 12th, and keypad Enter takes it just as Return does.
        QTest::newRow("left, keypad Enter")
            << QKeySequence(QKeyCombination(Qt::Key_Left), QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter))
            << QDate(2003, 12, 12);
        // Up moves a week each time: 13 Dec to 6 Dec, then 29 Nov in the month before.
        QTest::newRow("up into the month before, Return")
            << QKeySequence(Qt::Key_Up, Qt::Key_Up, Qt::Key_Return) << QDate(2003, 11, 29);
        // Escape closes the calendar without taking a day, so the date label keeps its prompt.
        QTest::newRow("right, Escape") << QKeySequence(Qt::Key_Right, Qt::Key_Escape) << QDate();
        // Back to today, or to the day loaded (none here: nothing moves).
        QTest::newRow("ctrl+t, Return") << QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_T),
                                                        QKeyCombination(Qt::Key_Return))
                                        << App::today();
        // With no day loaded Ctrl+L moves nowhere, so Return takes the day the calendar opened on.
        QTest::newRow("ctrl+l with no day loaded, Return")
            << QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_L), QKeyCombination(Qt::Key_Return))
            << QDate(2003, 12, 13);
    }
    void calendarKeys()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QDate, taken);
        // The first row lands here (13th, Right to 14th, Down to 21st), so go loads this text; any
        // other day taken gives the not-written message instead.
        diary->addEntry(QDate(2003, 12, 21), QStringLiteral("winter"));
        auto form = openActiveWindow();
        QVERIFY(form);
        boxes->messages.clear();
        // Ctrl+G opens the calendar and must hand it the focus.
        press(QKeySequence(Qt::CTRL | Qt::Key_G));
        QVERIFY(form->MonthView1->isVisible());
        QCOMPARE(QApplication::focusWidget(), form->MonthView1->focusProxy());

        press(keys);
        // Every row closes the calendar, whether a day was taken or not, and focus returns to the
        // text area.
        QVERIFY(!form->MonthView1->isVisible());
        QCOMPARE(form->Label4->text(), taken.isValid() ? DateText::fromDate(taken) : Form1::DateLabelPrompt);
        QCOMPARE(QApplication::focusWidget(), form->Text1);
        QVERIFY(boxes->messages.isEmpty());

        // The go key then loads the day taken; with none taken it does nothing.
        press(QKeySequence(Qt::CTRL | Qt::Key_Return));
        if (taken == QDate(2003, 12, 21))
            QCOMPARE(form->Text1->toPlainText(), QStringLiteral("winter"));
        else if (taken.isValid())
            QCOMPARE(boxes->messages, QStringList{DateText::fromDate(taken) + Form1::DayNotWrittenSuffix});
        else
            QVERIFY(boxes->messages.isEmpty());
    }

    // The calendar's way back: its 今天 button, and Ctrl+L to the day loaded.
    void calendarJumpsBack()
    {
        // A leap day, and the page is then moved to January 1999, so both the today button and
        // Ctrl+L have a long way to jump.
        const QDate loaded(2020, 2, 29);
        auto form = openActiveWindow();
        QVERIFY(form);
        loadDay(*form, loaded);
        press(QKeySequence(Qt::CTRL | Qt::Key_G));
        form->MonthView1->setCurrentPage(1999, 1);
        // The today button is found by its object name inside the calendar and must be visible
        // with the form's text.
        auto *todayButton = form->MonthView1->findChild<QToolButton *>(QStringLiteral("todayButton"));
        QVERIFY(todayButton && todayButton->isVisible());
        QCOMPARE(todayButton->text(), Form1::TodayButtonText);
        QTest::mouseClick(todayButton, Qt::LeftButton);
        QCOMPARE(form->MonthView1->selectedDate(), App::today());
        QCOMPARE(form->MonthView1->monthShown(), App::today().month());
        // Ctrl+L goes back to the loaded day, and the page follows to 2020.
        press(QKeySequence(Qt::CTRL | Qt::Key_L));
        QCOMPARE(form->MonthView1->selectedDate(), loaded);
        QCOMPARE(form->MonthView1->yearShown(), 2020);
    }

    // Each row gives the label's object name, its role, its accessible name and the key text in
    // Qt's portable form.
    void accessibleLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("keys");
        QTest::newRow("write") << "write" << QAccessible::Button << "写日记"
                               << "Ctrl+N";
        QTest::newRow("overwrite") << "edit" << QAccessible::Button << "修改日记"
                                   << "Ctrl+S";
        QTest::newRow("delete") << "Label2" << QAccessible::Button << "删除日记"
                                << "Ctrl+Shift+D";
        QTest::newRow("date") << "Label4" << QAccessible::Button << "----请点击----"
                              << "Ctrl+G";
        QTest::newRow("go") << "Label6" << QAccessible::Button << "Go..."
                            << "Ctrl+Return";
        QTest::newRow("password") << "Label5" << QAccessible::Button << "修改密码"
                                  << "Ctrl+P";
        QTest::newRow("close") << "Label1" << QAccessible::Button << ">>关闭<<"
                               << "Ctrl+Q";
        // The clock is static text with no key, so its accelerator text is empty.
        QTest::newRow("clock") << "Label3" << QAccessible::StaticText << "时钟" << QString();
    }
    void accessibleLabels()
    {
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, accessibleName);
        QFETCH(QString, keys);
        auto form = openMainWindow();
        boxes->messages.clear();
        auto *label = form->findChild<ClickLabel *>(name);
        QVERIFY(label);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
        QVERIFY(iface);
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Name), accessibleName);
        QCOMPARE(iface->text(QAccessible::Accelerator), keys);
        // Even the clock has an action interface; it just names no action.
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        if (role == QAccessible::Button) {
            QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
            QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()), QStringList{keys});
            // The label's own key ends the first line (the date label names
            // the keys that find days on the lines below).
            QVERIFY(iface->text(QAccessible::Description).section(u'\n', 0, 0).endsWith(u'(' + keys + u')'));
        } else {
            QVERIFY(actions->actionNames().isEmpty());
            // The time is there when asked for.
            form->Timer1_Timer();
            QCOMPARE(iface->text(QAccessible::Description), label->text());
        }
    }

    // The press action of a screen reader is a click by the same rules: a
    // disabled label and one under the calendar do nothing.
    void pressAction_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("calendarShown");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("covered");
        // With no day loaded, overwrite only says there is nothing to modify.
        QTest::newRow("overwrite") << "edit" << false << QStringList() << QStringList{Form1::EmptyCannotModifyMessage}
                                   << false;
        QTest::newRow("password") << "Label5" << false << QStringList{"wrong"}
                                  << QStringList{Form1::WrongPasswordMessage} << false;
        // The go label is disabled when the window opens, so the press does nothing at all.
        QTest::newRow("disabled go") << "Label6" << false << QStringList() << QStringList() << false;
        QTest::newRow("password under the calendar") << "Label5" << true << QStringList() << QStringList() << true;
        // The delete label lies over the calendar, so its press still acts and reports the empty
        // text.
        QTest::newRow("delete over the calendar")
            << "Label2" << true << QStringList() << QStringList{Form1::EmptyCannotDeleteMessage} << false;
    }
    void pressAction()
    {
        QFETCH(QString, name);
        QFETCH(bool, calendarShown);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, covered);
        auto form = openMainWindow();
        if (calendarShown)
            QTest::mouseClick(form->Label4, Qt::LeftButton);
        boxes->messages.clear();
        boxes->answers = answers;
        auto *label = form->findChild<ClickLabel *>(name);
        QVERIFY(label);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
        // The screen reader sees disabled exactly when the label is disabled.
        QCOMPARE(iface->state().disabled, !label->isEnabled());
        // Under the calendar, a screen reader finds the label not showing.
        QCOMPARE(iface->state().invisible, covered);
        // The press goes through the accessibility interface, not a mouse click, and must give the
        // same messages and prompts.
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(boxes->messages, messages);
        QCOMPARE(boxes->prompts.size(), answers.size());
    }

    void accessibleNamesOfTheOtherControls()
    {
        auto form = openMainWindow();
        // Built on their own rather than through the main window; that is enough to read their
        // accessible names and roles.
        Form2 newEntry;
        Form3 passwordWindow;
        const QList<QPair<QWidget *, QString>> named{{form->Text1, QStringLiteral("日记内容")},
                                                     {form->MonthView1, QStringLiteral("日历")},
                                                     {newEntry.Text1, QStringLiteral("今天的日记")},
                                                     {passwordWindow.Text1, QStringLiteral("密码")}};
        for (const auto &[widget, name] : named) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(iface);
            QCOMPARE(iface->text(QAccessible::Name), name);
        }
        // The password window's box is editable text, and its Label2 is met as a button.
        QCOMPARE(QAccessible::queryAccessibleInterface(passwordWindow.Text1)->role(), QAccessible::EditableText);
        QCOMPARE(QAccessible::queryAccessibleInterface(passwordWindow.Label2)->role(), QAccessible::Button);
    }

    // The clock changes every second without a word to a screen reader,
    // while the date label, named by its text, tells its change. Qt sends
    // these events only while a screen reader's bridge is live, which
    // tests/atspi-run.sh provides.
    void clockSendsNoAccessibilityEvents()
    {
        if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
            QSKIP("needs the accessibility bus: run through tests/atspi-run.sh");
        auto form = openMainWindow();
        // The bridge may take time to come up; up to ten seconds are allowed before the events can
        // be trusted.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        accessibilityEvents.clear();
        // The previous handler is saved and put back at once after the three changes, so no later
        // test's events land in the list.
        const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordAccessibilityEvent);
        // A fixed time first, so the timer tick that follows surely changes the clock text and
        // would send an event if the clock sent any.
        form->Label3->setText(Form1::ClockPrefix + QStringLiteral("2026-01-01 00:00:00"));
        form->Timer1_Timer();
        // The date label's change must give exactly one NameChanged and nothing else.
        form->Label4->setText(QStringLiteral("2026-01-01"));
        QAccessible::installUpdateHandler(previous);

        QList<QAccessible::Event> clock, date;
        // Only the events of the clock and the date label are kept; other widgets may send events
        // as well.
        for (const auto &[object, type] : std::as_const(accessibilityEvents)) {
            if (object == form->Label3)
                clock << type;
            if (object == form->Label4)
                date << type;
        }
        QCOMPARE(clock, QList<QAccessible::Event>());
        QCOMPARE(date, QList<QAccessible::Event>{QAccessible::NameChanged});
    }
};

// QTEST_MAIN makes a QApplication, which the widgets and the accessibility interfaces need.
QTEST_MAIN(TestKeyboardAccess)
#include "tst_keyboardaccess.moc"
