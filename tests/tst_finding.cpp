// SPDX-License-Identifier: GPL-3.0-or-later
// Finding days from the main window: the written days marked on the
// calendar, the search window with its list of this day in earlier years,
// and the next and previous written day, each loading its day as the
// calendar and the go label do.
#include "forms/calendarmarks.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/foundwordsdelegate.h"
#include "forms/searchrun.h"
#include "forms/searchwindow.h"
#include "shell/appinfo.h"
#include "store/datetext.h"
#include "store/entrydate.h"
#include "store/guardedblock.h"
#include "store/lunardate.h"
#include "tests/mainwindowtest.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>
#include <QToolTip>
#include <cstdio>

namespace {

QString textOf(const QDate &day)
{
    return QStringLiteral("entry of ") + day.toString(Qt::ISODate);
}

// The days a list of the search window holds, top to bottom.
QList<QDate> listed(const QListWidget *list)
{
    QList<QDate> days;
    for (int row = 0; row < list->count(); ++row) {
        const QDate day = list->item(row)->data(Qt::UserRole).toDate();
        if (day.isValid())
            days << day;
    }
    return days;
}

QList<QDate> listed(const SearchWindow *window)
{
    return listed(window->results);
}

} // namespace

class TestFinding : public MainWindowTest
{
    Q_OBJECT

    // The main window, active, with the opening's message (today is not
    // written) put aside.
    std::unique_ptr<Form1> openWindow()
    {
        auto form = openActiveWindow();
        boxes->messages.clear();
        return form;
    }

    // With `written` in the diary and the clock on `today`, the main window
    // and the search window opened with an empty box, once it has searched.
    struct OnThisDay
    {
        std::unique_ptr<Form1> form;
        SearchWindow *window = nullptr;
    };
    OnThisDay openOnThisDay(const QDate &today, const QList<QDate> &written)
    {
        App::setClockForTesting([today] { return today; });
        for (const QDate &day : written)
            diary->addEntry(day, textOf(day));
        OnThisDay opened{openWindow()};
        opened.window = opened.form ? openSearch(*opened.form) : nullptr;
        // A search that never ends leaves no window to look at.
        if (opened.window && !QTest::qWaitFor([&] { return !opened.window->isSearching(); }, 5000))
            opened.window = nullptr;
        return opened;
    }

    // Ctrl+F; the search window once it is up.
    static SearchWindow *openSearch(Form1 &form)
    {
        press(QKeySequence(Qt::CTRL | Qt::Key_F));
        SearchWindow *window = form.searchWindow();
        return window && window->isVisible() ? window : nullptr;
    }

private slots:
    void init() { startWithNewDiary(); }
    void cleanup()
    {
        pinToday();
        checkNothingUnexpected();
    }

    // Bold days for the month shown, read again when the calendar opens, turns
    // to another month and after a change; days with a time of day, which
    // the go label never loads, are not marked.
    void marksFollowTheDiary()
    {
        const QDate may3(2024, 5, 3), may17(2024, 5, 17), june20(2024, 6, 20);
        for (const QDate &day : {may3, may17, june20})
            diary->addEntry(day, textOf(day));
        diary->addRow(QStringLiteral("2024-05-20 08:30:00"), QStringLiteral("timed"));
        auto form = openWindow();
        QVERIFY(form);
        const CalendarMarks *marks = form->calendarMarks();

        QTest::mouseClick(form->Label4, Qt::LeftButton);
        form->MonthView1->setCurrentPage(2024, 5);
        QCOMPARE(marks->marked(), (QList<QDate>{may3, may17}));
        QCOMPARE(form->MonthView1->dateTextFormat(may17).fontWeight(), int(QFont::Black));
        QCOMPARE(form->MonthView1->dateTextFormat(may17).foreground().color(), CalendarMarks::MarkColour);
        QCOMPARE(form->MonthView1->dateTextFormat(may17).toolTip(), CalendarMarks::MarkedDayTip);
        QCOMPARE(form->MonthView1->dateTextFormat(QDate(2024, 5, 20)).fontWeight(), int(QFont::Normal));
        // What the screen reader's bridge is given for the calendar.
        QAccessibleInterface *calendar = QAccessible::queryAccessibleInterface(form->MonthView1);
        QVERIFY(calendar);
        QCOMPARE(calendar->text(QAccessible::Name), QStringLiteral("日历"));
        QCOMPARE(calendar->text(QAccessible::Description), QStringLiteral("2024年5月写了日记的日子: 3日, 17日"));

        form->MonthView1->setCurrentPage(2024, 8);
        QCOMPARE(marks->marked(), QList<QDate>());
        QCOMPARE(form->MonthView1->dateTextFormat(may17).fontWeight(), int(QFont::Normal));
        QCOMPARE(form->MonthView1->accessibleDescription(), QStringLiteral("2024年8月没有日记"));

        // Written while the calendar shows this month: marked at once.
        const QDate today = App::today();
        form->MonthView1->setCurrentPage(today.year(), today.month());
        QVERIFY(!marks->marked().contains(today));
        QVERIFY(withNewEntryWindow(*form, [](Form2 *window) {
            QTest::keyClicks(window->Text1, QStringLiteral("today"));
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        QVERIFY(marks->marked().contains(today));

        // Deleted: gone from the calendar when it opens again.
        loadDay(*form, may17);
        boxes->questionAnswers = {true};
        QTest::mouseClick(form->Label2, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList{Form1::DeletedMessage});
        QTest::mouseClick(form->Label4, Qt::LeftButton);
        QCOMPARE(marks->marked(), QList<QDate>{may3});
    }

    void search_data()
    {
        QTest::addColumn<TestDiary::Kind>("kind");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("planted");       // 2025-01-09's text put back in the clear behind the program
        QTest::addColumn<QList<QDate>>("found"); // newest first
        const QList<QDate> none;
        const auto sealed = TestDiary::Kind::Sealed;
        QTest::newRow("one Chinese character") << sealed << "鹤" << false << QList<QDate>{QDate(2025, 1, 9)};
        QTest::newRow("two words") << sealed << "公园 coffee" << false << QList<QDate>{QDate(2024, 6, 2)};
        QTest::newRow("Latin word in another case")
            << sealed << "anna" << false << QList<QDate>{QDate(2024, 5, 17), QDate(2023, 3, 3)};
        QTest::newRow("no match") << sealed << "火车" << false << none;
        QTest::newRow("a text planted in the clear") << sealed << "鹤" << true << none;
        QTest::newRow("diary in the clear")
            << TestDiary::Kind::Plain << "公园" << false << QList<QDate>{QDate(2024, 6, 2), QDate(2024, 5, 17)};
    }
    // Enter in the box searches and selects the newest day found; Enter on
    // it loads it into the main window as the calendar and the go label do.
    void search()
    {
        QFETCH(TestDiary::Kind, kind);
        QFETCH(QString, words);
        QFETCH(bool, planted);
        QFETCH(QList<QDate>, found);
        if (kind != diary->kind()) {
            diary = std::make_unique<TestDiary>(kind);
            App::setFolderForTesting(diary->folder());
        }
        const QList<QPair<QDate, QString>> entries{{QDate(2024, 5, 17), QStringLiteral("今天去公园散步, 遇见了Anna.")},
                                                   {QDate(2024, 6, 2), QStringLiteral("公园里的咖啡很好喝, coffee!")},
                                                   {QDate(2025, 1, 9), QStringLiteral("在家读书。鹤鸣于九皋")},
                                                   {QDate(2023, 3, 3), QStringLiteral("Coffee with ANNA at the café")}};
        for (const auto &[day, text] : entries)
            diary->addEntry(day, text);
        if (planted)
            diary->exec(QStringLiteral("UPDATE yz SET yz = '在家读书。鹤鸣于九皋' WHERE date = '%1'")
                            .arg(EntryDate(QDate(2025, 1, 9)).stored()));
        auto form = openWindow();
        QVERIFY(form);
        SearchWindow *window = openSearch(*form);
        QVERIFY(window);
        QTRY_VERIFY(!window->isSearching()); // this day in earlier years, first

        window->words->insert(words); // as an input method types it
        QTest::keyClick(window->words, Qt::Key_Return);
        QTRY_VERIFY(!window->isSearching());
        QCOMPARE(listed(window), found);
        if (found.isEmpty()) {
            QCOMPARE(window->results->item(0)->text(), SearchWindow::NothingFound);
            press(QKeySequence(Qt::Key_Escape));
            QVERIFY(!window->isVisible());
            QCOMPARE(form->Label4->text(), Form1::DateLabelPrompt);
            QVERIFY(boxes->messages.isEmpty());
            return;
        }
        QCOMPARE(window->heading->text(), SearchWindow::foundHeading(int(found.size())));
        QCOMPARE(window->results->currentRow(), 0);
        // The box keeps the focus, so that the next words typed go there;
        // the arrows move in the list, Enter on the same words chooses.
        QCOMPARE(QApplication::focusWidget(), window->words);
        QVERIFY(window->results->item(0)->text().startsWith(DateText::fromDate(found.first())));
        if (found.size() > 1) {
            press(QKeySequence(Qt::Key_Down));
            QCOMPARE(window->results->currentRow(), 1);
            press(QKeySequence(Qt::Key_Up));
            QCOMPARE(window->results->currentRow(), 0);
            QCOMPARE(QApplication::focusWidget(), window->words);
        }

        press(QKeySequence(Qt::Key_Return));
        QVERIFY(!window->isVisible());
        QCOMPARE(form->Label4->text(), DateText::fromDate(found.first()));
        QCOMPARE(form->Text1->toPlainText(), diary->entriesOn(found.first()).value(0).toString());
        QVERIFY(form->Label6->isEnabled());
        QVERIFY(boxes->messages.isEmpty());
        // The rules of the go label hold afterwards: the day overwrites, and
        // the search, opened again, finds what the diary holds now.
        form->Text1->setPlainText(QStringLiteral("changed"));
        QTest::mouseClick(form->edit, Qt::LeftButton);
        QCOMPARE(diary->entriesOn(found.first()), QList<QVariant>{QStringLiteral("changed")});
        QVERIFY(QTest::qWaitForWindowActive(form.get())); // the keys are the main window's again
        QCOMPARE(openSearch(*form), window);
        QTRY_VERIFY(!window->isSearching());
        QCOMPARE(listed(window), found.mid(1));
    }

    // Whatever a search found before a newer one started is dropped, even
    // when it was already on its way to the window.
    void aStoppedSearchHandsNothingBack()
    {
        for (int i = 0; i < 40; ++i)
            diary->addEntry(QDate(2020, 1, 1).addDays(i), QStringLiteral("公园 %1").arg(i));
        SearchRun run;
        qsizetype handedBack = 0;
        int finished = 0;
        connect(&run, &SearchRun::found, this, [&](const QList<FoundEntry> &entries) { handedBack += entries.size(); });
        connect(&run, &SearchRun::finished, this, [&] { ++finished; });
        run.start(diary->path(), diary->key(), {QStringLiteral("公园")}, App::today());
        QThread::msleep(300); // found and handed over, not yet delivered: no event loop ran
        run.start(diary->path(), diary->key(), {QStringLiteral("火车")}, App::today());
        QTRY_COMPARE(finished, 1);
        QTest::qWait(50);
        QCOMPARE(handedBack, 0);
        QCOMPARE(finished, 1);
    }

    void onThisDay_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<QDate>>("written");
        QTest::addColumn<QList<QDate>>("listed"); // newest first
        QTest::newRow("earlier years") << QDate(2026, 12, 13)
                                       << QList<QDate>{QDate(2020, 12, 13), QDate(2025, 12, 13), QDate(2026, 12, 13),
                                                       QDate(2025, 12, 14)}
                                       << QList<QDate>{QDate(2025, 12, 13), QDate(2020, 12, 13)};
        QTest::newRow("none") << QDate(2026, 12, 13) << QList<QDate>{QDate(2025, 12, 14), QDate(2026, 12, 13)}
                              << QList<QDate>();
        QTest::newRow("29 February") << QDate(2028, 2, 29)
                                     << QList<QDate>{QDate(2024, 2, 28), QDate(2024, 2, 29), QDate(2020, 2, 29)}
                                     << QList<QDate>{QDate(2024, 2, 29), QDate(2020, 2, 29)};
        QTest::newRow("28 February of a common year")
            << QDate(2027, 2, 28) << QList<QDate>{QDate(2024, 2, 29), QDate(2024, 2, 28), QDate(2026, 2, 28)}
            << QList<QDate>{QDate(2026, 2, 28), QDate(2024, 2, 29), QDate(2024, 2, 28)};
    }
    // The search window opened with an empty box.
    void onThisDay()
    {
        QFETCH(QDate, today);
        QFETCH(QList<QDate>, written);
        QFETCH(QList<QDate>, listed);
        const auto [form, window] = openOnThisDay(today, written);
        QVERIFY(window && !window->isSearching());
        QCOMPARE(window->heading->text(), SearchWindow::OnThisDayHeading);
        QCOMPARE(::listed(window), listed);
        if (listed.isEmpty()) {
            QCOMPARE(window->results->count(), 1);
            QCOMPARE(window->results->item(0)->text(), SearchWindow::NoneOnThisDay);
            return;
        }
        // Loadable like any day found: the last one, by a double click.
        QListWidgetItem *last = window->results->item(window->results->count() - 1);
        const QPoint at = window->results->visualItemRect(last).center();
        QTest::mouseClick(window->results->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(window->results->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!window->isVisible());
        QCOMPARE(form->Text1->toPlainText(), textOf(listed.last()));
    }

    // The second list of an empty box: the same lunar month and day in
    // earlier lunar years (dates from the Hong Kong Observatory's tables).
    void onThisLunarDay_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<QDate>>("written");
        QTest::addColumn<QList<QDate>>("listed"); // newest first
        // 中秋, 八月十五, a different Gregorian day each year.
        QTest::newRow("中秋") << QDate(
            2024, 9, 17) << QList<QDate>{QDate(2020, 10, 1), QDate(2023, 9, 17), QDate(2023, 9, 29), QDate(2024, 9, 17)}
                              << QList<QDate>{QDate(2023, 9, 29), QDate(2020, 10, 1)};
        // 腊月廿九 of 甲辰 falls in January 2025: the lunar year before is
        // the one that began in 2023, not today itself.
        QTest::newRow("before the lunar new year")
            << QDate(2025, 1, 28) << QList<QDate>{QDate(2023, 1, 20), QDate(2024, 1, 28), QDate(2024, 2, 8)}
            << QList<QDate>{QDate(2024, 2, 8), QDate(2023, 1, 20)};
        QTest::newRow("none") << QDate(2024, 9, 17) << QList<QDate>{QDate(2023, 9, 17)} << QList<QDate>();
    }
    void onThisLunarDay()
    {
        QFETCH(QDate, today);
        QFETCH(QList<QDate>, written);
        QFETCH(QList<QDate>, listed);
        const auto [form, window] = openOnThisDay(today, written);
        QVERIFY(window && !window->isSearching());
        QVERIFY(window->lunarResults->isVisible());
        QCOMPARE(window->lunarHeading->text(), SearchWindow::OnThisLunarDayHeading);
        QCOMPARE(::listed(window->lunarResults), listed);
        if (listed.isEmpty()) {
            QCOMPARE(window->lunarResults->item(0)->text(), SearchWindow::NoneOnThisLunarDay);
            return;
        }
        // Each day with its lunar date; chosen as any day found.
        QListWidgetItem *first = window->lunarResults->item(0);
        QVERIFY(first->toolTip().startsWith(lunarText(listed.first()) + u'\n'));
        QVERIFY(first->text().startsWith(DateText::fromDate(listed.first()) + u' ' + shortLunarText(listed.first())));
        emit window->lunarResults->itemActivated(first);
        QVERIFY(!window->isVisible());
        QCOMPARE(form->Text1->toPlainText(), textOf(listed.first()));
    }

    // The lunar date of a day: in the date label's tooltip once Go has
    // loaded it (after what the tooltip said), on the calendar for the day
    // under the mouse (after its mark) and for the selected day.
    void lunarDateBesideTheDay()
    {
        const QDate newYear(2024, 2, 10), eve(2024, 2, 9);
        diary->addEntry(newYear, QStringLiteral("拜年"));
        auto form = openWindow();
        QVERIFY(form);
        const QString before = form->Label4->toolTip();
        loadDay(*form, newYear);
        QCOMPARE(form->Text1->toPlainText(), QStringLiteral("拜年"));
        QCOMPARE(form->Label4->toolTip(), before + QStringLiteral("\n农历甲辰年(龙) 正月初一 春节"));
        QAccessibleInterface *label = QAccessible::queryAccessibleInterface(form->Label4);
        QVERIFY(label->text(QAccessible::Description).endsWith(QStringLiteral("\n农历甲辰年(龙) 正月初一 春节")));
        loadDay(*form, eve); // not written: the tooltip names it all the same
        QVERIFY(form->Label4->toolTip().endsWith(QStringLiteral("\n农历癸卯年(兔) 腊月三十 除夕")));
        QCOMPARE(form->Label4->toolTip().count(u'\n'), before.count(u'\n') + 1);

        form->Label4->activate();
        QVERIFY(form->MonthView1->isVisible());
        QCOMPARE(form->MonthView1->toolTip(), lunarText(eve));
        auto *view = form->MonthView1->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        // Every cell of February 2024's page, the days of January and March around it too.
        int cells = 0;
        for (int row = 1; row < view->model()->rowCount(); ++row) {
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                const QModelIndex cell = view->model()->index(row, column);
                const QPoint at = view->visualRect(cell).center();
                QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(view->viewport(), &help);
                const int number = cell.data().toString().toInt();
                const QDate day = row <= 2 && number > 20 ? QDate(2024, 1, number)
                    : row >= 5 && number < 15             ? QDate(2024, 3, number)
                                                          : QDate(2024, 2, number);
                const QString mark = day == newYear ? CalendarMarks::MarkedDayTip + u'\n' : QString();
                QCOMPARE(QToolTip::text(), mark + lunarText(day));
                ++cells;
            }
        }
        QCOMPARE(cells, 42);
        QToolTip::hideText();
        QTest::keyClick(form->MonthView1, Qt::Key_Escape);
        // The new entry window's line names the day by its lunar date as well.
        QCOMPARE(Form2::dayLine(QDate(2025, 1, 28)),
                 DateText::fromDate(QDate(2025, 1, 28)) + QStringLiteral("的日记 (腊月廿九 除夕)"));
    }

    void neighbours_data()
    {
        QTest::addColumn<QDate>("loaded"); // through the calendar first; invalid: none, today counts
        QTest::addColumn<bool>("later");
        QTest::addColumn<QDate>("reached"); // invalid: none, nothing changes
        const QDate first(2024, 1, 10), middle(2024, 3, 5), last(2024, 7, 20);
        QTest::newRow("earlier, from today") << QDate() << false << last;
        QTest::newRow("later, from today") << QDate() << true << QDate();
        QTest::newRow("later, from the first") << first << true << middle;
        QTest::newRow("earlier, from the first") << first << false << QDate();
        QTest::newRow("later, from the last") << last << true << QDate();
        QTest::newRow("earlier, from the last") << last << false << middle;
        QTest::newRow("later, from a day not written") << QDate(2024, 2, 1) << true << middle;
    }
    // Ctrl+PageDown and Ctrl+PageUp, from the day last loaded.
    void neighbours()
    {
        QFETCH(QDate, loaded);
        QFETCH(bool, later);
        QFETCH(QDate, reached);
        for (const QDate &day : {QDate(2024, 1, 10), QDate(2024, 3, 5), QDate(2024, 7, 20)})
            diary->addEntry(day, textOf(day));
        diary->addRow(QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("timed"));
        // An empty entry is no written day: the moves pass over it.
        diary->addEntry(QDate(2024, 2, 20), QString());
        auto form = openWindow();
        QVERIFY(form);
        if (loaded.isValid())
            loadDay(*form, loaded);
        boxes->messages.clear();
        const QString text = form->Text1->toPlainText(), date = form->Label4->text();

        press(QKeySequence(later ? (Qt::CTRL | Qt::Key_PageDown) : (Qt::CTRL | Qt::Key_PageUp)));
        if (reached.isValid()) {
            QVERIFY(boxes->messages.isEmpty());
            QCOMPARE(form->Label4->text(), DateText::fromDate(reached));
            QCOMPARE(form->Text1->toPlainText(), textOf(reached));
        } else {
            QCOMPARE(boxes->messages, QStringList{later ? Form1::NoLaterEntryMessage : Form1::NoEarlierEntryMessage});
            QCOMPARE(form->Label4->text(), date);
            QCOMPARE(form->Text1->toPlainText(), text);
        }
    }

    // Edits kept (继续写) when a move would replace them: the date label
    // goes on naming the day loaded, the day an overwrite goes to.
    void aMoveGivenUpLeavesTheLabelOnTheLoadedDay()
    {
        const QDate first(2024, 1, 10), next(2024, 3, 5);
        diary->addEntry(first, textOf(first));
        diary->addEntry(next, textOf(next));
        auto form = openWindow();
        QVERIFY(form);
        loadDay(*form, first);
        form->Text1->setFocus();
        form->Text1->moveCursor(QTextCursor::End);
        QTest::keyClicks(form->Text1, QStringLiteral(" edited"));
        boxes->messages.clear();
        boxes->questionAnswers = {false}; // 继续写
        press(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
        QCOMPARE(boxes->questions.size(), 1);
        QCOMPARE(form->Label4->text(), DateText::fromDate(first));
        QCOMPARE(form->MonthView1->selectedDate(), first);
        press(QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(boxes->messages, QStringList{Form1::ModifiedMessage});
        QCOMPARE(diary->entriesOn(first), QList<QVariant>{textOf(first) + QStringLiteral(" edited")});
        QCOMPARE(diary->entriesOn(next), QList<QVariant>{textOf(next)});
    }

    // Typed into the box, the words search after a short pause: the first
    // day is selected, the words are marked in its line as the entry spells
    // them, and Enter loads the day with the first of them selected.
    void searchesAsTyped()
    {
        diary->addEntry(QDate(2024, 5, 17), QStringLiteral("今天去公园散步, 遇见了Anna. anna又来了"));
        diary->addEntry(QDate(2023, 3, 3), QStringLiteral("Coffee with ANNA"));
        auto form = openWindow();
        QVERIFY(form);
        SearchWindow *window = openSearch(*form);
        QVERIFY(window);
        QTest::keyClicks(window->words, QStringLiteral("anna"));
        QTRY_COMPARE(listed(window), (QList<QDate>{QDate(2024, 5, 17), QDate(2023, 3, 3)}));
        QTRY_VERIFY(!window->isSearching());
        QCOMPARE(window->results->currentRow(), 0);
        const QListWidgetItem *first = window->results->item(0);
        QStringList marked;
        for (const auto &[start, length] :
             window->marks->marks(first->text(), first->data(FoundWordsDelegate::ExcerptStartRole).toLongLong()))
            marked << first->text().mid(start, length);
        QCOMPARE(marked, (QStringList{QStringLiteral("Anna"), QStringLiteral("anna")}));

        press(QKeySequence(Qt::Key_Return));
        QVERIFY(!window->isVisible());
        QCOMPARE(form->Label4->text(), DateText::fromDate(QDate(2024, 5, 17)));
        QCOMPARE(form->Text1->textCursor().selectedText(), QStringLiteral("Anna"));
        QCOMPARE(form->focusWidget(), form->Text1);
    }

    // The texts are held in memory for the searches once the window is open,
    // follow what the window saves and a new file put in the diary's place,
    // and are wiped (their guarded memory given back) when it closes.
    void theTextsHeldFollowTheDiary()
    {
        diary->addEntry(QDate(2024, 5, 17), QStringLiteral("旧的公园"));
        const int heldBefore = GuardedBlock::heldBlocks(); // the test diary's own key among them
        auto form = openWindow();
        QVERIFY(form);
        QTRY_VERIFY(form->textMemory().isFilled());
        QVERIFY(form->textMemory().holdsTexts());
        const auto memoryFinds = [&](const QString &word) {
            QList<QDate> days;
            const TextMemory::Reach reach = form->textMemory().findWords(
                TextSearch({word}), {}, [&](const FoundEntry &entry) { days << entry.day; });
            return reach.everything ? days : QList<QDate>{QDate()};
        };
        QCOMPARE(memoryFinds(QStringLiteral("公园")), QList<QDate>{QDate(2024, 5, 17)});
        QVERIFY(withNewEntryWindow(*form, [](Form2 *window) {
            window->Text1->insertPlainText(QStringLiteral("火车")); // as an input method types it
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        QCOMPARE(memoryFinds(QStringLiteral("火车")), QList<QDate>{App::today()});

        // Another file renamed over the diary, as a sync service does.
        QTemporaryDir elsewhere;
        QVERIFY(QFile::copy(diary->path(), elsewhere.filePath(QStringLiteral("data.sql"))));
        {
            const TestDiary copy(elsewhere.path(), TestDiary::Kind::Sealed, TestDiary::Make::Existing);
            copy.exec(QStringLiteral("DELETE FROM yz"));
            copy.addEntry(QDate(2025, 1, 9), QStringLiteral("新的公园"));
        }
        QVERIFY(QFile::rename(elsewhere.filePath(QStringLiteral("data.sql")), diary->path() + QStringLiteral(".new")));
        QVERIFY(std::rename(QFile::encodeName(diary->path() + QStringLiteral(".new")).constData(),
                            QFile::encodeName(diary->path()).constData())
                == 0);
        form->activateWindow(); // the keys are the main window's again
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        SearchWindow *window = openSearch(*form); // the search follows the file first
        QVERIFY(window);
        QTRY_VERIFY(form->textMemory().isFilled());
        QCOMPARE(memoryFinds(QStringLiteral("公园")), QList<QDate>{QDate(2025, 1, 9)});
        QCOMPARE(memoryFinds(QStringLiteral("火车")), QList<QDate>());
        press(QKeySequence(Qt::Key_Escape));

        QVERIFY(GuardedBlock::heldBlocks() > heldBefore);
        form->close();
        form.reset();
        QCOMPARE(GuardedBlock::heldBlocks(), heldBefore);
    }
};

QTEST_MAIN(TestFinding)
#include "tst_finding.moc"
