// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/entrysearch.h"

#include <QDate>
#include <QDialog>
#include <QTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class SearchRun;
class StoreError;
class DataKey;
class DiaryFollower;
class FoundWordsDelegate;
class TextMemory;

// The main window's search: a box for the words and the list of the days
// whose entry holds them all, newest first, each with its date and a line
// around the first match; opened with an empty box, the entries written on
// this day in earlier years (那年今日) and, in a second list, those written on
// this lunar day in earlier lunar years (农历同一天). Each day is shown with
// its lunar date too. Enter in the box searches and selects
// the first day found; Enter or a double click on a day chooses it, for the
// main window to load; Escape closes. The search runs on a thread of its own
// and the list fills as it goes.
class SearchWindow : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("查找日记");
    static inline const QString WordsPlaceholder = QStringLiteral("输入要找的字词");
    // The pause after the last key typed before the box searches.
    static constexpr int TypingPauseMs = 300;
    static inline const QString OnThisDayHeading = QStringLiteral("那年今日");
    static inline const QString NoneOnThisDay = QStringLiteral("往年的今天没有写日记.");
    static inline const QString OnThisLunarDayHeading = QStringLiteral("农历同一天");
    static inline const QString NoneOnThisLunarDay = QStringLiteral("往年农历的今天没有写日记.");
    static inline const QString Searching = QStringLiteral("正在查找...");
    static inline const QString NothingFound = QStringLiteral("没有找到含有这些字词的日记.");

    // `path` is the diary's; each search first has `follower` (when there
    // is one) make sure the windows are on the file at that path.
    explicit SearchWindow(const QString &path, DiaryFollower *follower = nullptr, QWidget *parent = nullptr);
    ~SearchWindow() override;

    // Shows the window: with an empty box it lists the entries on this day
    // in earlier years afresh; with words it keeps what they found.
    void openWindow();
    // The diary's key, borrowed from the main window for the searches (which
    // stop at the latest when this window closes); nullptr for a diary in
    // the clear.
    void useKey(const DataKey *key) { m_key = key; }
    // The texts the main window holds in memory, searched first.
    void useMemory(std::shared_ptr<const TextMemory> memory) { m_memory = std::move(memory); }

    // The diary changed since the list was made: it is made afresh at the
    // next opening.
    void diaryChanged() { m_complete = false; }
    // True while a search runs and the list may still grow.
    bool isSearching() const;
    // The words the list was found for (none for this day in earlier years).
    QStringList searchedWords() const;

    // The heading over the list for `count` days found by words.
    static QString foundHeading(int count);

    QLineEdit *words;
    QLabel *heading;
    QListWidget *results;
    // Shown only for an empty box.
    QLabel *lunarHeading;
    QListWidget *lunarResults;
    FoundWordsDelegate *marks;

signals:
    // A day chosen from the list, to be loaded.
    void dayChosen(const QDate &day);

protected:
    void hideEvent(QHideEvent *event) override;
    // The box keeps the focus: the keys that move in a list move in the list.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void addFound(const QList<FoundEntry> &entries);
    void addFoundOnLunarDay(const QList<FoundEntry> &entries);
    static void addDays(QListWidget *list, const QList<FoundEntry> &entries);
    void searchFinished();
    void searchFailed(const StoreError &error);
    void choose(QListWidgetItem *item);
    // A line in the list that is no day, such as "nothing found".
    static void addNote(QListWidget *list, const QString &text);

    QString m_path;
    DiaryFollower *m_follower;
    const DataKey *m_key = nullptr;
    std::shared_ptr<const TextMemory> m_memory;
    SearchRun *m_run;
    bool m_onThisDay = false;
    bool m_complete = false;
    // Set by Enter in the box: the first day found is selected.
    bool m_selectFirst = false;
    // The words the list was found for: Enter on the same words chooses the
    // selected day, on new ones searches again.
    QString m_searched;
    int m_count = 0;
    QTimer m_typingPause;
};
