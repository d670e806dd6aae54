// The main window from the keyboard: every action's shortcut does what a
// click on its label does, and the calendar takes a day by the arrow keys and
// Enter.
#include "clicklabel.h"
#include "datetext.h"
#include "form1.h"
#include "form2.h"
#include "mainwindowtest.h"
#include "password.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Where the window stands when the key is pressed.
enum class Start {
    Opened,    // just opened: no day chosen, the go label disabled
    DayLoaded, // a day loaded through the calendar and the go label, its text then edited
    Calendar,  // as DayLoaded, then the calendar opened again
};

const QDate Day(2024, 5, 17);
const QString Stored = QStringLiteral("stored words");
const QString Edited = QStringLiteral("edited words");

} // namespace

Q_DECLARE_METATYPE(Start)

class TestKeyboardAccess : public MainWindowTest
{
    Q_OBJECT

    // Keys as the window delivers them: to the focus widget, after the
    // window's shortcuts have had their turn. No events are processed in
    // between, so a modal window opened by a key is met by the test's timer.
    static void press(const QKeySequence &keys)
    {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keySequence(focus, keys);
    }

    std::unique_ptr<Form1> openActiveWindow()
    {
        auto form = openMainWindow();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            return nullptr;
        return form;
    }

private slots:
    void init() { startWithNewDiary(); }
    void cleanup() { checkNothingUnexpected(); }

    void shortcuts_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QStringList>("answers");       // for the input boxes, in order
        QTest::addColumn<QString>("newEntry");          // typed into the new entry window and saved
        QTest::addColumn<QStringList>("messages");      // message boxes shown
        QTest::addColumn<QList<QVariant>>("dayEntries"); // stored on Day afterwards
        QTest::addColumn<QString>("shown");             // in the text area afterwards
        QTest::addColumn<bool>("calendarShown");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("password"); // the one that opens the diary afterwards

        const QKeySequence write(Qt::CTRL | Qt::Key_N), modify(Qt::CTRL | Qt::Key_S),
            remove(Qt::CTRL | Qt::SHIFT | Qt::Key_D), calendar(Qt::CTRL | Qt::Key_G), go(Qt::CTRL | Qt::Key_Return),
            goKeypad(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)), password(Qt::CTRL | Qt::Key_P),
            close(Qt::CTRL | Qt::Key_Q);
        const QStringList none;
        const QList<QVariant> kept{Stored};
        const QString secret = TestDiary::Password;
        const QStringList newPassword{secret, QStringLiteral("by-keys")};

        QTest::newRow("write") << Start::DayLoaded << write << none << "written by keys" << none << kept << Edited
                               << false << false << secret;
        QTest::newRow("overwrite") << Start::DayLoaded << modify << none << QString()
                                   << QStringList{Form1::ModifiedMessage} << QList<QVariant>{Edited} << Edited
                                   << false << false << secret;
        QTest::newRow("delete") << Start::DayLoaded << remove << none << QString()
                                << QStringList{Form1::DeletedMessage} << QList<QVariant>() << Edited << false
                                << false << secret;
        QTest::newRow("open the calendar") << Start::DayLoaded << calendar << none << QString() << none << kept
                                           << Edited << true << false << secret;
        QTest::newRow("go") << Start::DayLoaded << go << none << QString() << none << kept << Stored << false << false
                            << secret;
        QTest::newRow("go, keypad Enter") << Start::DayLoaded << goKeypad << none << QString() << none << kept
                                          << Stored << false << false << secret;
        QTest::newRow("password") << Start::DayLoaded << password << newPassword << QString() << none << kept
                                  << Edited << false << false << "by-keys";
        QTest::newRow("wrong old password") << Start::DayLoaded << password << QStringList{"wrong"} << QString()
                                            << QStringList{Form1::WrongPasswordMessage} << kept << Edited << false
                                            << false << secret;
        QTest::newRow("close") << Start::DayLoaded << close << none << QString() << none << kept << Edited << false
                               << true << secret;

        // The disabled go label's key does nothing.
        QTest::newRow("go while disabled") << Start::Opened << go << none << QString() << none << kept << Edited
                                           << false << false << secret;

        // Over the calendar the labels take their keys; under it, not.
        QTest::newRow("calendar: overwrite") << Start::Calendar << modify << none << QString()
                                             << QStringList{Form1::ChooseDayFirstMessage} << kept << Edited << true
                                             << false << secret;
        QTest::newRow("calendar: close") << Start::Calendar << close << none << QString() << none << kept << Edited
                                         << true << true << secret;
        QTest::newRow("calendar: go is covered") << Start::Calendar << go << none << QString() << none << kept
                                                 << Edited << true << false << secret;
        QTest::newRow("calendar: password is covered") << Start::Calendar << password << none << QString() << none
                                                       << kept << Edited << true << false << secret;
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

        diary->addEntry(Day, Stored);
        auto form = openActiveWindow();
        QVERIFY(form);
        if (start != Start::Opened)
            loadDay(*form, Day);
        form->Text1->setPlainText(Edited);
        if (start == Start::Calendar)
            QTest::mouseClick(form->Label4, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), start == Start::Calendar ? form->MonthView1->focusProxy() : form->Text1);
        const QString dateLabel = form->Label4->text();
        boxes->messages.clear(); // today is not written: the opening said so
        boxes->answers = answers;

        if (newEntry.isEmpty()) {
            press(keys);
        } else {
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
        QCOMPARE(diary->entriesOn(Day), dayEntries);
        QCOMPARE(diary->entriesOn(QDate::currentDate()),
                 newEntry.isEmpty() ? QList<QVariant>() : QList<QVariant>{newEntry});
        QCOMPARE(form->Text1->toPlainText(), shown);
        QCOMPARE(form->MonthView1->isVisible(), calendarShown);
        QCOMPARE(form->Label4->text(), dateLabel);
        QCOMPARE(boxes->endCalls, ended ? 1 : 0);
        QVERIFY(Password::matches(diary->storedPassword(), password));
        if (calendarShown && start != Start::Calendar)
            QCOMPARE(QApplication::focusWidget(), form->MonthView1->focusProxy());
    }

    void calendarKeys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QDate>("taken"); // invalid: none
        // The calendar opens on 2003-12-13, a Saturday.
        QTest::newRow("right, down, Return") << QKeySequence(Qt::Key_Right, Qt::Key_Down, Qt::Key_Return)
                                             << QDate(2003, 12, 21);
        QTest::newRow("left, keypad Enter")
            << QKeySequence(QKeyCombination(Qt::Key_Left), QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)) << QDate(2003, 12, 12);
        QTest::newRow("up into the month before, Return")
            << QKeySequence(Qt::Key_Up, Qt::Key_Up, Qt::Key_Return) << QDate(2003, 11, 29);
        QTest::newRow("right, Escape") << QKeySequence(Qt::Key_Right, Qt::Key_Escape) << QDate();
    }
    void calendarKeys()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QDate, taken);
        diary->addEntry(QDate(2003, 12, 21), QStringLiteral("winter"));
        auto form = openActiveWindow();
        QVERIFY(form);
        boxes->messages.clear();
        press(QKeySequence(Qt::CTRL | Qt::Key_G));
        QVERIFY(form->MonthView1->isVisible());
        QCOMPARE(QApplication::focusWidget(), form->MonthView1->focusProxy());

        press(keys);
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
};

QTEST_MAIN(TestKeyboardAccess)
#include "tst_keyboardaccess.moc"
