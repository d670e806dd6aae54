// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its layout, its opening, the clock, the close label and
// the road of loading a day through the date label, the calendar and the go
// label.
#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "shell/appinfo.h"
#include "shell/progresswait.h"
#include "shell/storemessages.h"
#include "store/datetext.h"
#include "store/password.h"
#include "tests/mainwindowtest.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <SQLiteCpp/Database.h>
#include <memory>
#include <optional>

// Each test drives a real Form1 through simulated clicks, keys and timers, then reads what the
// boxes fixture holds (messages, questions, endCalls) and what the diary stores. Many tests add an
// entry for today before opening, because the opening() and openingTheCalendarReopensTheWholeDiary
// tests show that a day without one raises TodayNotWrittenMessage and so changes the count of
// messages.
class TestMainWindow : public MainWindowTest
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and again before every data row, so each row
    // starts on a fresh diary and never sees entries added by an earlier row.
    void init() { startWithNewDiary(); }
    // Paired with init: it runs after each test function and each data row, so the check covers
    // every row on its own.
    void cleanup() { checkNothingUnexpected(); }

    // There is one row per ClickLabel, found by object name, giving its geometry, text, colour,
    // tooltip and enabled state as the window shows them right after opening.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("enabled");
        // `none` is a default-constructed QColor and so is invalid; a row that carries it has its
        // colour skipped at the isValid check in layout().
        const QColor white(255, 255, 255), yellow(255, 255, 128), red(255, 0, 0), none;
        QTest::newRow("close") << "Label1" << QRect(536, 16, 49, 17) << ">>关闭<<" << white << "关闭日记本 (Ctrl+Q)"
                               << true;
        QTest::newRow("write") << "write" << QRect(336, 60, 65, 25) << "写日记" << yellow << "你要写日记吗? (Ctrl+N)"
                               << true;
        QTest::newRow("modify") << "edit" << QRect(408, 60, 89, 25) << "修改日记" << yellow
                                << "你要修改日记吗? (Ctrl+S)" << true;
        QTest::newRow("delete") << "Label2" << QRect(504, 60, 89, 25) << "删除日记" << yellow
                                << "你要删除日记吗? (Ctrl+Shift+D)" << true;
        QTest::newRow("clock") << "Label3" << QRect(40, 93, 273, 17) << QString() << white << QString() << true;
        // The tooltip is assembled from Form1's own constants joined by newlines, so this row
        // follows those constants rather than repeating their text.
        QTest::newRow("date") << "Label4" << QRect(467, 207, 95, 17) << " ----请点击----" << none
                              << "点击查看你要查看的日记 (Ctrl+G)\n" + Form1::FindingKeysTip + '\n' + Form1::BookKeyTip
                              << true;
        QTest::newRow("password") << "Label5" << QRect(528, 304, 49, 17) << "修改密码" << red << "修改密码 (Ctrl+P)"
                                  << true;
        // Go is the only label expected to start disabled, because no day has been taken from the
        // calendar yet.
        QTest::newRow("go") << "Label6" << QRect(480, 248, 65, 17) << "    Go..." << white << "Go... (Ctrl+Return)"
                            << false;
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(QString, toolTip);
        QFETCH(bool, enabled);
        diary->addEntry(App::today(), QStringLiteral("today"));
        auto form = openMainWindow();
        // findChild searches the whole widget tree by object name; a null result means the name in
        // the data row no longer matches any ClickLabel.
        auto *label = form->findChild<ClickLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->geometry(), geometry);
        // The clock is empty until its first tick, which a slow start may already have seen.
        const bool clockTicked = label == form->Label3 && label->text().startsWith(Form1::ClockPrefix);
        // Once the clock has ticked, its text is compared as empty so that it matches the row's
        // empty expectation whether or not the first tick has come.
        QCOMPARE(clockTicked ? QString() : label->text(), text);
        QCOMPARE(label->toolTip(), toolTip);
        QCOMPARE(label->isEnabled(), enabled);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        QVERIFY(label->testAttribute(Qt::WA_TranslucentBackground));
        // The mask drops the vertical alignment flags; only the clock is left-aligned, every other
        // label is centred.
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, name == "Label3" ? Qt::AlignLeft : Qt::AlignHCenter);
        if (color.isValid())
            QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), color);
        // Comparing pointers picks out the write, modify and delete labels. Only the first font
        // family is checked, because families() may also list fallbacks.
        if (label == form->write || label == form->edit || label == form->Label2) {
            QCOMPARE(label->font().pointSize(), 15);
            QVERIFY(label->font().bold());
            QCOMPARE(label->font().families().first(), QStringLiteral("文鼎妞妞体"));
        }
        // A disabled label draws grey and takes no click.
        QCOMPARE(form->Label6->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(128, 128, 128));
    }

    void windowAndOtherControls()
    {
        diary->addEntry(App::today(), QStringLiteral("today"));
        auto form = openMainWindow();
        // The window is 602 by 430 against a 600-pixel picture, and equal minimum and maximum
        // sizes keep it at that size.
        QCOMPARE(form->size(), QSize(602, 430));
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(form->Text1->geometry(), QRect(8, 120, 313, 289));
        QCOMPARE(form->Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(form->Text1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(form->Text1->toPlainText().isEmpty());
        // Focus only arrives after the event loop has shown and activated the window, so the
        // comparison is retried until its timeout instead of being checked once.
        QTRY_COMPARE(QApplication::focusWidget(), form->Text1);
        QCOMPARE(form->MonthView1->geometry(), QRect(325, 200, 271, 148));
        QVERIFY(!form->MonthView1->isVisible());
        // The calendar starts on a fixed day, 13 December 2003, not on today;
        // takingADayOnlyWritesItsText relies on this month.
        QCOMPARE(form->MonthView1->selectedDate(), QDate(2003, 12, 13));
        QCOMPARE(form->MonthView1->minimumDate(), QDate(1753, 1, 1));
        QCOMPARE(form->MonthView1->maximumDate(), QDate(9999, 12, 31));
        QCOMPARE(form->MonthView1->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);

        // The picture covers all but a two-pixel strip at the right edge.
        const QImage shot = form->grab().toImage();
        const QImage picture(QStringLiteral(":/background.jpg"));
        QCOMPARE(picture.size(), QSize(600, 430));
        // x = 601 lies in the strip beyond the 600-pixel picture (columns 600 and 601), so it
        // shows the palette's window colour; (599, 425) is in the picture's last column, five rows
        // from its bottom edge.
        QCOMPARE(shot.pixelColor(601, 200), form->palette().color(QPalette::Window));
        QVERIFY(shot.pixelColor(599, 425) != form->palette().color(QPalette::Window));
        savePicture(form.get(), QStringLiteral("main-window"));
    }

    // While shown, the calendar lies over the date, go and password labels
    // and shows a whole month, nothing cut off.
    void calendarCoversItsLabelsAndShowsAWholeMonth()
    {
        diary->addEntry(App::today(), QStringLiteral("today"));
        auto form = openMainWindow();
        // Clicking the date label shows the calendar and, as the next checks show, enables go even
        // though no day has been taken yet.
        QTest::mouseClick(form->Label4, Qt::LeftButton);
        QVERIFY(form->MonthView1->isVisible());
        QVERIFY(form->Label6->isEnabled());
        for (ClickLabel *covered : {form->Label4, form->Label5, form->Label6}) {
            // childAt returns the topmost widget at the point. The calendar's inner grid or header
            // may be what sits there, so any descendant of MonthView1 is accepted.
            QWidget *top = form->childAt(covered->geometry().center());
            QVERIFY2(top && (top == form->MonthView1 || form->MonthView1->isAncestorOf(top)),
                     qPrintable(covered->objectName()));
        }
        // Write's centre (368, 72) is well above the calendar's top edge at y = 200, so it stays
        // uncovered and clickable.
        QCOMPARE(form->childAt(form->write->geometry().center()), form->write);

        // The grid is found by Qt's internal object name for QCalendarWidget's view. Seven model
        // rows are one row of weekday names plus six weeks; with the vertical header off there are
        // seven columns.
        auto *view = form->MonthView1->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        const QRect grid = view->viewport()->rect();
        QCOMPARE(view->model()->rowCount(), 7);
        // Every cell must lie wholly inside the viewport; a calendar that is too small would clip
        // its last row or column and fail here.
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 7; ++column)
                QVERIFY(grid.contains(view->visualRect(view->model()->index(row, column))));
        QVERIFY(form->MonthView1->rect().contains(view->geometry()));
        savePicture(form.get(), QStringLiteral("main-window-calendar"));

        // Turning the month does not close it or take a day.
        auto *next = form->MonthView1->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"));
        QVERIFY(next);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(form->MonthView1->monthShown(), 1);
        QVERIFY(form->MonthView1->isVisible());
        QCOMPARE(form->Label4->text(), Form1::DateLabelPrompt);
    }

    // Opening is run once with an entry for today and once without.
    void opening_data()
    {
        QTest::addColumn<bool>("todayWritten");
        QTest::newRow("today written") << true;
        QTest::newRow("today not written") << false;
    }
    void opening()
    {
        QFETCH(bool, todayWritten);
        if (todayWritten)
            diary->addEntry(App::today(), QStringLiteral("today's words"));
        // Yesterday's entry is always present, so the diary is never empty and only the absence of
        // today's entry can bring up the message.
        diary->addEntry(App::today().addDays(-1), QStringLiteral("yesterday"));
        // Through the whole flow, so that the message is seen to come up while
        // no window of the program is visible.
        bool windowVisibleDuringMessage = false;
        // The hook runs as each message comes up and ORs together the visibility of every
        // top-level widget at that moment.
        boxes->onMessage = [&](const QString &) {
            for (QWidget *w : QApplication::topLevelWidgets())
                windowVisibleDuringMessage |= w->isVisible();
        };
        // The whole flow begins at the password window: the password is typed into its Text1, and
        // clicking its Label2 leads on to the main window.
        WindowFlow flow;
        flow.start();
        flow.passwordWindow()->Text1->setText(TestDiary::Password);
        QTest::mouseClick(flow.passwordWindow()->Label2, Qt::LeftButton);
        Form1 *form = flow.mainWindow();
        QVERIFY(form && form->isVisible());
        QCOMPARE(boxes->messages, todayWritten ? QStringList() : QStringList{Form1::TodayNotWrittenMessage});
        QVERIFY(!windowVisibleDuringMessage);
        QVERIFY(form->Text1->toPlainText().isEmpty());
        QCOMPARE(form->Label4->text(), Form1::DateLabelPrompt);
        QVERIFY(!form->Label6->isEnabled());
        // A disabled go label takes no click.
        QTest::mouseClick(form->Label6, Qt::LeftButton);
        QCOMPARE(boxes->messages.size(), todayWritten ? 0 : 1);
        // Yesterday's row always exists, yet the recordset left after opening is at BOF exactly
        // when today has no entry.
        QCOMPARE(form->Data1.Recordset().BOF(), !todayWritten);
        // Typing goes to the text area, which holds the focus.
        QTRY_COMPARE(QApplication::focusWidget(), form->Text1);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("abc"));
        // The flow does not own the form once the test deletes it here. endCalls goes up through
        // the event loop, hence the retried comparison.
        delete form;
        QTRY_COMPARE(boxes->endCalls, 1);
    }

    void clock()
    {
        diary->addEntry(App::today(), QStringLiteral("today"));
        auto form = openMainWindow();
        QVERIFY(form->Label3->text().isEmpty() || form->Label3->text().startsWith(Form1::ClockPrefix));
        // The timer is aimed at the start of the next second, not every millisecond. Read
        // between two looks at the clock, its remaining time points at that start however
        // late the check runs (looks that straddle a second are taken again). A timer that
        // is already overdue reads 0 until the event loop runs it and tells nothing: such a
        // look is undecided, and only decided looks count.
        const auto aimsAtNextSecond = [&form]() -> std::optional<bool> {
            // If the millisecond count wraps between the two readings, a second boundary fell
            // inside the look and the look is taken again.
            for (;;) {
                const int before = QTime::currentTime().msec();
                const int remaining = form->Timer1.remainingTime();
                const int after = QTime::currentTime().msec();
                if (after < before)
                    continue;
                if (remaining == 0)
                    return std::nullopt;
                // Example: before = 250 and after = 251 puts the next second 750 ms away. A
                // remaining value of 749 gives 999 ≤ 1002 and 1000 ≥ 1000, which passes; 760 gives
                // 1010, which fails. The 2 ms above 1000 allow for timer rounding.
                return form->Timer1.isActive() && form->Timer1.isSingleShot() && remaining + before <= 1002
                    && remaining + after >= 1000;
            }
        };
        // The retry loop keeps looking until one look is decided and true; undecided looks return
        // nullopt, which is not equal to true.
        QTRY_VERIFY_WITH_TIMEOUT(aimsAtNextSecond() == true, 5000);
        int decidedTicks = 0;
        bool aimedAfterTick = true;
        // Qt calls the slots of one signal in the order they were connected, so this one runs
        // after any slot the form connected to timeout earlier, and it sees the timer as that slot
        // left it.
        connect(&form->Timer1, &QTimer::timeout, form.get(), [&] {
            if (const auto aimed = aimsAtNextSecond()) {
                ++decidedTicks;
                aimedAfterTick = aimedAfterTick && *aimed;
            }
        });
        // The label stays empty until the first tick, so this waits up to two seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(!form->Label3->text().isEmpty(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(decidedTicks > 0, 10000);
        QVERIFY(aimedAfterTick);
        const QString shown = form->Label3->text();
        QVERIFY(shown.startsWith(Form1::ClockPrefix));
        const QDateTime now = QDateTime::currentDateTime();
        // The clock may still show the second that has just passed, so both now and one second
        // earlier are accepted.
        const QStringList near = {DateText::fromDateTime(now.addSecs(-1)), DateText::fromDateTime(now)};
        QVERIFY2(near.contains(shown.mid(Form1::ClockPrefix.size())), qPrintable(shown));
    }

    // A password change seals every text anew off the window's thread.
    // While it runs, held back here by another program's write (shorter than the wait
    // for a busy file), the clock
    // ticks, and a click or a key does nothing but bring the progress window
    // up at once, saying why; afterwards the window takes them again.
    void passwordChangeLeavesTheWindowAlive()
    {
        diary->addEntry(App::today(), QStringLiteral("today"));
        auto form = openActiveWindow();
        QVERIFY(form);
        // A second connection opens BEGIN IMMEDIATE, which takes SQLite's write lock at once, so
        // the resealing waits for it until the ROLLBACK at 2100 ms.
        SQLite::Database other(diary->path().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN IMMEDIATE");
        int ticks = 0;
        connect(&form->Timer1, &QTimer::timeout, form.get(), [&ticks] { ++ticks; });
        bool progressBeforeInput = true;
        QString progressAfterInput;
        int ticksWhileHeld = 0;
        // QTest::mouseClick on Label5 does not return until the change is over, so both
        // single-shot timers fire during that wait, while the change is under way.
        QTimer::singleShot(300, form.get(), [&] {
            // This records whether a modal window is already up before any input; the test expects
            // none, because the progress window only comes up on a click or key.
            progressBeforeInput = QApplication::activeModalWidget() != nullptr;
            QTest::mouseClick(form->Label2, Qt::LeftButton);
            QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
            if (auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
                progressAfterInput = progress->labelText();
        });
        QTimer::singleShot(2100, form.get(), [&] {
            ticksWhileHeld = ticks;
            other.exec("ROLLBACK");
        });
        const QString newPassword = QStringLiteral("新密码");
        // The answers are used in order: the old password, the new one, then the new one again to
        // confirm it.
        boxes->answers = {TestDiary::Password, newPassword, newPassword};
        QTest::mouseClick(form->Label5, Qt::LeftButton);

        QVERIFY(!progressBeforeInput);
        QCOMPARE(progressAfterInput, resealingProgressText() + u'\n' + InputWaitsNote);
        QVERIFY2(ticksWhileHeld >= 1, "the clock stood still");
        QCOMPARE(boxes->messages, QStringList());
        QVERIFY(Password::matches(diary->storedPassword(), newPassword));
        // The fixture is told the new password so that later use of the diary in this test and in
        // cleanup goes on with it.
        diary->passwordChangedTo(newPassword);
        QVERIFY(!QApplication::activeModalWidget());
        // Text1 is empty, so the delete label answers with EmptyCannotDeleteMessage. That message
        // shows the click reached the window again once the change was done.
        QTest::mouseClick(form->Label2, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList{Form1::EmptyCannotDeleteMessage});
    }

    void closeLabelEndsTheProgram_data()
    {
        QTest::addColumn<bool>("calendarShown");
        QTest::newRow("calendar hidden") << false;
        QTest::newRow("calendar shown") << true;
    }
    void closeLabelEndsTheProgram()
    {
        QFETCH(bool, calendarShown);
        diary->addEntry(App::today(), QStringLiteral("today"));
        auto form = openMainWindow();
        // The typed text is neither saved nor asked about on close: no message comes up and the
        // day still holds only its stored entry.
        form->Text1->setPlainText(QStringLiteral("typed, never stored"));
        if (calendarShown)
            QTest::mouseClick(form->Label4, Qt::LeftButton);
        // Closing must also work while the calendar lies over the window.
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QCOMPARE(boxes->endCalls, 1);
        QVERIFY(boxes->messages.isEmpty());
        QCOMPARE(diary->entriesOn(App::today()), QList<QVariant>{QStringLiteral("today")});
    }

    void takingADayOnlyWritesItsText()
    {
        diary->addEntry(App::today(), QStringLiteral("today"));
        diary->addEntry(QDate(2026, 7, 8), QStringLiteral("summer"));
        auto form = openMainWindow();
        form->Text1->setPlainText(QStringLiteral("typed"));
        QTest::mouseClick(form->Label4, Qt::LeftButton);
        QCOMPARE(form->MonthView1->selectedDate(), QDate(2003, 12, 13));
        QCOMPARE(form->MonthView1->monthShown(), 12);
        QCOMPARE(form->MonthView1->yearShown(), 2003);
        // Taking a day sets the date label and hides the calendar but leaves Text1 as it was;
        // loading only happens through go.
        clickCalendarDay(form->MonthView1, QDate(2026, 7, 8));
        QCOMPARE(form->Label4->text(), DateText::fromDate(QDate(2026, 7, 8)));
        QVERIFY(!form->MonthView1->isVisible());
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("typed"));
        QVERIFY(boxes->messages.isEmpty());
        // The calendar opens again on the day taken; the go label stays enabled.
        QTest::mouseClick(form->Label4, Qt::LeftButton);
        QCOMPARE(form->MonthView1->selectedDate(), QDate(2026, 7, 8));
        QCOMPARE(form->MonthView1->monthShown(), 7);
        clickCalendarDay(form->MonthView1, QDate(2026, 7, 31));
        QVERIFY(form->Label6->isEnabled());
        QCOMPARE(form->Label4->text(), DateText::fromDate(QDate(2026, 7, 31)));
    }

    // rows are the texts stored for the day in the order added. An empty or null first text counts
    // as not written, blanks and line breaks count as written, and only the first row is shown.
    void loadingADay_data()
    {
        QTest::addColumn<QList<QVariant>>("rows");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("toldNotWritten");
        QTest::newRow("no row") << QList<QVariant>() << QString() << true;
        QTest::newRow("text") << QList<QVariant>{QStringLiteral("晴, 去了公园")} << QStringLiteral("晴, 去了公园")
                              << false;
        QTest::newRow("empty text") << QList<QVariant>{QString()} << QString() << true;
        QTest::newRow("null text") << QList<QVariant>{QVariant()} << QString() << true;
        QTest::newRow("blanks") << QList<QVariant>{QStringLiteral("   ")} << QStringLiteral("   ") << false;
        QTest::newRow("line breaks") << QList<QVariant>{QStringLiteral("一\n\n二\n")} << QStringLiteral("一\n\n二\n")
                                     << false;
        QTest::newRow("two rows: the first")
            << QList<QVariant>{QStringLiteral("first"), QStringLiteral("second")} << QStringLiteral("first") << false;
        QTest::newRow("two rows, first empty")
            << QList<QVariant>{QString(), QStringLiteral("second")} << QString() << true;
    }
    void loadingADay()
    {
        QFETCH(QList<QVariant>, rows);
        QFETCH(QString, shown);
        QFETCH(bool, toldNotWritten);
        const QDate day(2025, 2, 28);
        diary->addEntry(App::today(), QStringLiteral("today"));
        diary->addEntry(day.addDays(1), QStringLiteral("next day"));
        // The row sits on the same date but carries a time of day, and must never match the day
        // being loaded.
        diary->addRow(QStringLiteral("2025-02-28 09:00:00"), QStringLiteral("a time of day is never found"));
        for (const QVariant &text : rows)
            diary->addEntry(day, text);
        auto form = openMainWindow();
        // Typed text goes once the user says so (放弃).
        form->Text1->setPlainText(QStringLiteral("typed and lost"));
        // One answer of true agrees to give up the typed text; each later load that meets typed
        // text asks again.
        boxes->questionAnswers = {true};
        loadDay(*form, day);
        QCOMPARE(form->Text1->toPlainText(), shown);
        const QString told = DateText::fromDate(day) + Form1::DayNotWrittenSuffix;
        QCOMPARE(boxes->messages, toldNotWritten ? QStringList{told} : QStringList());
        // BOF follows only whether any row exists: with an empty first row the recordset stands on
        // a row, yet the day is still reported as not written.
        QCOMPARE(form->Data1.Recordset().BOF(), rows.isEmpty());
        QVERIFY(form->Label6->isEnabled());
        QCOMPARE(form->Label4->text(), DateText::fromDate(day));

        // Clicking the go label again reads the day again.
        form->Text1->setPlainText(QStringLiteral("typed again"));
        boxes->questionAnswers = {true};
        QTest::mouseClick(form->Label6, Qt::LeftButton);
        QCOMPARE(form->Text1->toPlainText(), shown);
        // Two questions in all, one for each load, since typed text was present both times.
        QCOMPARE(boxes->questions.size(), 2);
    }

    // Under a locale whose own short format has a two-digit year, the day
    // taken is still the day loaded, a century apart.
    void twoDigitYearLocale()
    {
        // The en_US short date format has a two-digit year, yet the date label must show all four
        // digits so that 1925 and 2025 load different entries.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        diary->addEntry(App::today(), QStringLiteral("today"));
        diary->addEntry(QDate(1925, 12, 13), QStringLiteral("a century ago"));
        diary->addEntry(QDate(2025, 12, 13), QStringLiteral("this year"));
        auto form = openMainWindow();
        loadDay(*form, QDate(1925, 12, 13));
        QCOMPARE(form->Label4->text(), QStringLiteral("12/13/1925"));
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("a century ago"));
        loadDay(*form, QDate(2025, 12, 13));
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("this year"));
        QVERIFY(boxes->messages.isEmpty());
    }

    // No entry is added here, so opening raises TodayNotWrittenMessage and the diary holds no row
    // at all.
    void openingTheCalendarReopensTheWholeDiary()
    {
        auto form = openMainWindow();
        QCOMPARE(boxes->messages, QStringList{Form1::TodayNotWrittenMessage});
        QTest::mouseClick(form->Label4, Qt::LeftButton);
        // Opening the calendar points Data1 at the whole table; it is at BOF because the diary is
        // empty, and no further message comes up.
        QCOMPARE(form->Data1.RecordSource(), QStringLiteral("select * from yz"));
        QVERIFY(form->Data1.Recordset().BOF());
        QCOMPARE(boxes->messages.size(), 1);
    }
};

// QTEST_MAIN builds a widget-capable application, which these window tests need, while the lunar
// date test gets by with QTEST_GUILESS_MAIN.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
