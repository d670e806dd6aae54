// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/searchwindow.h"

#include "forms/diaryfollower.h"
#include "forms/foundwordsdelegate.h"
#include "forms/searchrun.h"
#include "forms/windowlook.h"
#include "shell/appinfo.h"
#include "shell/boxes.h"
#include "shell/storemessages.h"
#include "store/datetext.h"
#include "store/lunardate.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QVBoxLayout>

SearchWindow::SearchWindow(const QString &path, DiaryFollower *follower, QWidget *parent)
    : QDialog(parent), m_path(path), m_follower(follower), m_run(new SearchRun(this))
{
    setObjectName(QStringLiteral("SearchWindow"));
    setWindowTitle(Title);
    setAccessibleName(Title);
    makeBorderless(this, 6000, 5400);
    setWindowModality(Qt::ApplicationModal);

    words = new QLineEdit(this);
    words->setObjectName(QStringLiteral("words"));
    words->setPlaceholderText(WordsPlaceholder);
    words->setAccessibleName(QStringLiteral("要找的字词"));
    words->setClearButtonEnabled(true);
    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("heading"));
    results = new QListWidget(this);
    results->setObjectName(QStringLiteral("results"));
    results->setAccessibleName(QStringLiteral("找到的日记"));
    results->setUniformItemSizes(true);
    results->setTextElideMode(Qt::ElideRight);
    marks = new FoundWordsDelegate(results);
    results->setItemDelegate(marks);
    heading->setBuddy(results);
    lunarHeading = new QLabel(OnThisLunarDayHeading, this);
    lunarHeading->setObjectName(QStringLiteral("lunarHeading"));
    lunarResults = new QListWidget(this);
    lunarResults->setObjectName(QStringLiteral("lunarResults"));
    lunarResults->setAccessibleName(OnThisLunarDayHeading);
    lunarResults->setUniformItemSizes(true);
    lunarResults->setTextElideMode(Qt::ElideRight);
    lunarHeading->setBuddy(lunarResults);

    // Borderless as every window here, it keeps a frame of its own to stand
    // apart from the main window behind it.
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(words);
    layout->addWidget(heading);
    layout->addWidget(results, 1);
    layout->addWidget(lunarHeading);
    layout->addWidget(lunarResults, 1);

    // Each edit restarts the single-shot timer, so a search runs only once typing has paused for
    // TypingPauseMs. textEdited fires for the user's edits, not for text set by code.
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(TypingPauseMs);
    connect(words, &QLineEdit::textEdited, &m_typingPause, qOverload<>(&QTimer::start));
    connect(&m_typingPause, &QTimer::timeout, this, [this] {
        // Text brought back to what was last searched (typed, then undone) starts no new search.
        if (words->text() == m_searched)
            return;
        m_selectFirst = true;
        search();
    });
    connect(words, &QLineEdit::returnPressed, this, [this] {
        m_typingPause.stop();
        // Return on unchanged words with a current row and at least one found entry opens that
        // day. Otherwise it searches at once, without waiting for the pause, and selects the first
        // row found.
        if (words->text() == m_searched && results->currentItem() && m_count > 0) {
            choose(results->currentItem());
            return;
        }
        m_selectFirst = true;
        search();
    });
    // The filter passes the list's navigation keys on from the words box.
    words->installEventFilter(this);
    connect(results, &QListWidget::itemActivated, this, &SearchWindow::choose);
    connect(lunarResults, &QListWidget::itemActivated, this, &SearchWindow::choose);
    connect(m_run, &SearchRun::found, this, &SearchWindow::addFound);
    connect(m_run, &SearchRun::foundOnLunarDay, this, &SearchWindow::addFoundOnLunarDay);
    connect(m_run, &SearchRun::finished, this, &SearchWindow::searchFinished);
    connect(m_run, &SearchRun::failed, this, &SearchWindow::searchFailed);
}

SearchWindow::~SearchWindow()
{
    // Nothing more comes from a running search once the window is gone.
    m_run->stop();
}

bool SearchWindow::isSearching() const
{
    return m_run->isRunning();
}

QString SearchWindow::foundHeading(int count)
{
    return QStringLiteral("找到%1篇日记").arg(count);
}

void SearchWindow::openWindow()
{
    // An empty box shows this day in earlier years, as of the day it opens;
    // words keep their list unless their search was cut short or the diary
    // has changed since.
    if (words->text().trimmed().isEmpty() || !m_complete) {
        // A search started by opening the window leaves no row current until the user picks one.
        m_selectFirst = false;
        search();
    }
    centerOnScreen(this);
    open();
    words->setFocus();
}

bool SearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == words && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The same key event goes to the results list, so Up, Down and the page keys move
            // through it while focus stays in the words box. Returning true keeps the box from
            // handling the key as well.
            QApplication::sendEvent(results, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QStringList SearchWindow::searchedWords() const
{
    // The saved text is split on runs of whitespace with empty parts dropped. "  雨  天 " gives
    // ["雨", "天"], and text of only spaces gives an empty list, which means the on-this-day search.
    return m_searched.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

void SearchWindow::hideEvent(QHideEvent *event)
{
    // The key is the main window's: no search runs on without the window.
    m_typingPause.stop();
    m_run->stop();
    QDialog::hideEvent(event);
}

void SearchWindow::search()
{
    // The search reads the file at the diary's path: with the key that opens it.
    if (m_follower && !m_follower->followOrTell(Activity::LoadingDay))
        return;
    // The raw text is kept, so "雨 " and "雨" count as different searches in the comparisons above.
    m_searched = words->text();
    const QStringList list = searchedWords();
    m_onThisDay = list.isEmpty();
    // The search stays incomplete until searchFinished, so openWindow runs it again if it was cut
    // short or failed.
    m_complete = false;
    m_count = 0;
    marks->markWords(list);
    results->clear();
    lunarResults->clear();
    lunarHeading->setVisible(m_onThisDay);
    lunarResults->setVisible(m_onThisDay);
    heading->setText(m_onThisDay ? OnThisDayHeading : Searching);
    m_run->start(m_path, m_key, list, App::today(), m_memory);
}

void SearchWindow::addDays(QListWidget *list, const QList<FoundEntry> &entries)
{
    for (const FoundEntry &entry : entries) {
        // The row starts with the date, a space, the short lunar date and two spaces. The prefix's
        // length becomes the excerpt start, so marks never fall in the dates. Qt::UserRole holds
        // the day that choose emits.
        const QString day = DateText::fromDate(entry.day) + u' ' + shortLunarText(entry.day) + QStringLiteral("  ");
        auto *item = new QListWidgetItem(day + entry.excerpt, list);
        item->setData(Qt::UserRole, entry.day);
        item->setData(FoundWordsDelegate::ExcerptStartRole, day.size());
        item->setToolTip(lunarText(entry.day) + u'\n' + entry.excerpt);
    }
}

void SearchWindow::addFoundOnLunarDay(const QList<FoundEntry> &entries)
{
    addDays(lunarResults, entries);
}

void SearchWindow::addFound(const QList<FoundEntry> &entries)
{
    addDays(results, entries);
    // Only the main list is counted: entries of the lunar day do not add to m_count.
    m_count += static_cast<int>(entries.size());
    if (!m_onThisDay)
        heading->setText(foundHeading(m_count) + QStringLiteral(", ") + Searching);
    // The first batch that fills the list makes its first row current, once per search.
    if (m_selectFirst && results->count() > 0) {
        m_selectFirst = false;
        results->setCurrentRow(0);
    }
}

void SearchWindow::searchFinished()
{
    m_complete = true;
    // A note has only ItemIsEnabled, so it cannot be selected, and it holds no date, so choosing
    // it does nothing.
    if (m_count == 0)
        addNote(results, m_onThisDay ? NoneOnThisDay : NothingFound);
    if (m_onThisDay && lunarResults->count() == 0)
        addNote(lunarResults, NoneOnThisLunarDay);
    heading->setText(m_onThisDay ? OnThisDayHeading : foundHeading(m_count));
}

void SearchWindow::searchFailed(const StoreError &error)
{
    // On failure, the heading shows what was found before it, and m_complete stays false.
    heading->setText(m_onThisDay ? OnThisDayHeading : foundHeading(m_count));
    boxes().runtimeError(error.number(), failureMessage(Activity::LoadingDay, error));
}

void SearchWindow::addNote(QListWidget *list, const QString &text)
{
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled);
}

void SearchWindow::choose(QListWidgetItem *item)
{
    // A null item, or a note row, gives an invalid date, and then no day is emitted.
    const QDate day = item ? item->data(Qt::UserRole).toDate() : QDate();
    if (day.isValid())
        emit dayChosen(day);
}
