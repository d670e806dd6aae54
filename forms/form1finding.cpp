// SPDX-License-Identifier: GPL-3.0-or-later
// Finding days from the main window: the days that hold an entry marked on
// the calendar, the search window, and the next and previous written day.
#include "forms/calendarlunar.h"
#include "forms/calendarmarks.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/searchwindow.h"
#include "shell/appinfo.h"
#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "store/lunardate.h"

#include <QAccessible>

#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextDocument>

void Form1::setUpFinding()
{
    m_marks = new CalendarMarks(MonthView1, Data1, &m_follower);
    // A change of the diary changes the marks and what a search finds: these
    // labels' handlers have run to their end when this is told.
    for (ClickLabel *change : {write, edit, Label2}) {
        connect(change, &ClickLabel::clicked, m_marks, &CalendarMarks::refresh);
        connect(change, &ClickLabel::clicked, this, [this] {
            if (m_searchWindow)
                m_searchWindow->diaryChanged();
        });
    }

    // The keys have no label of their own: the date label, which finds a
    // day, names them.
    Label4->setToolTip(Label4->toolTip() + u'\n' + FindingKeysTip + u'\n' + BookKeyTip);
    m_dateLabelTip = Label4->toolTip();
    const auto addKey = [this](QKeyCombination keys, auto handler) {
        auto *shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    addKey(Qt::CTRL | Qt::Key_F, [this] { showSearchWindow(); });
    // Writing the loaded day changes the diary as the write label does.
    addKey(Qt::CTRL | Qt::SHIFT | Qt::Key_N, [this] {
        writeLoadedDay();
        m_marks->refresh();
        if (m_searchWindow)
            m_searchWindow->diaryChanged();
    });
    addKey(Qt::CTRL | Qt::Key_PageDown, [this] { loadNeighbourDay(true); });
    addKey(Qt::CTRL | Qt::Key_PageUp, [this] { loadNeighbourDay(false); });
    // Ctrl+P is the password label's.
    addKey(Qt::CTRL | Qt::SHIFT | Qt::Key_P, [this] { printBook(); });
    new CalendarLunar(MonthView1);
}

void Form1::showLoadedDayTip(const QDate &day)
{
    Label4->setToolTip(m_dateLabelTip + u'\n' + lunarText(day));
    // A screen reader reads the tooltip as the label's description.
    QAccessibleEvent changed(Label4, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void Form1::showSearchWindow()
{
    if (!m_follower.followOrTell(Activity::LoadingDay))
        return;
    if (!m_searchWindow) {
        m_searchWindow = new SearchWindow(Data1.DatabaseName(), &m_follower, this);
        // However it closes, the keys go back to this window.
        connect(m_searchWindow, &QDialog::finished, this, [this] { activateWindow(); });
        connect(m_searchWindow, &SearchWindow::dayChosen, this, [this](const QDate &day) {
            m_searchWindow->close();
            loadChosenDay(day);
            if (m_loadedDay == day)
                selectFirstHit(m_searchWindow->searchedWords());
        });
    }
    m_searchWindow->useKey(key());
    m_searchWindow->useMemory(m_memory);
    m_searchWindow->openWindow();
}

void Form1::loadChosenDay(const QDate &day)
{
    // As a click on the date label leaves the go label, a click on the day
    // the calendar and a click on the go label. The calendar is hidden before
    // its day moves, so that another month's marks are not read for nothing.
    const QString shownCaption = Label4->text();
    const QDate shownSelection = MonthView1->selectedDate();
    Label6->setEnabled(true);
    MonthView1_DateClick(day);
    MonthView1->setSelectedDate(day);
    Label6_Click();
    // The user kept typed text rather than let the day replace it: the date
    // label goes on naming the day that text belongs to.
    if (m_loadedDay != day) {
        Label4->setText(shownCaption);
        MonthView1->setSelectedDate(shownSelection);
    }
}

void Form1::selectFirstHit(const QStringList &words)
{
    if (words.isEmpty())
        return;
    // Where the search found it: the first word's first place, case not
    // counting, as the list's line shows it.
    const QTextCursor hit = Text1->document()->find(words.first());
    if (hit.isNull())
        return;
    Text1->setTextCursor(hit);
    Text1->ensureCursorVisible();
    Text1->setFocus();
}

void Form1::loadNeighbourDay(bool later)
{
    std::optional<QDate> day;
    bool onDiaryFile = false;
    const bool read = runHandler(Activity::LoadingDay, [&] {
        onDiaryFile = m_follower.follow();
        if (!onDiaryFile)
            return;
        const QDate from = m_loadedDay.value_or(App::today());
        day = later ? Data1.dayWithEntryAfter(from) : Data1.dayWithEntryBefore(from);
    });
    if (!read || !onDiaryFile)
        return;
    if (!day) {
        MsgBox(later ? NoLaterEntryMessage : NoEarlierEntryMessage);
        return;
    }
    loadChosenDay(*day);
}
