// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/diaryfollower.h"
#include "forms/draftkeeper.h"
#include "forms/textarea.h"
#include "store/conflictcopies.h"
#include "store/datacontrol.h"
#include "store/textmemory.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class CalendarMarks;
class ClickLabel;
class QCalendarWidget;
class SearchWindow;
class QPlainTextEdit;

// The main diary window: a clock, a text area, a pop-up calendar to load any
// day's entry, and labels to write, overwrite or delete entries, change the
// password and close.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    static inline const QString TodayNotWrittenMessage = QStringLiteral("今天的日记还没有写哦!");
    static inline const QString DayNotWrittenSuffix = QStringLiteral("的日记还没有写哦!");
    static inline const QString DayPlantedSuffix
        = QStringLiteral("的日记不是本程序写的: 日记全部加密了, 这一篇却没有加密, 可能被人改过, 所以不显示。");
    static inline const QString DayDamagedSuffix = QStringLiteral("的日记已损坏, 无法读取。其他日子的日记不受影响。");
    static inline const QString EmptyCannotModifyMessage = QStringLiteral("这天的日记是空的,不能修改.");
    static inline const QString EmptyCannotDeleteMessage = QStringLiteral("这天的日记是空的,不能删除.");
    static inline const QString NoEntryCannotModifyMessage = QStringLiteral("这天还没有日记,不能修改.");
    static inline const QString NoEntryCannotDeleteMessage = QStringLiteral("这天还没有日记,不能删除.");
    static inline const QString ChooseDayFirstMessage = QStringLiteral("请先选好日期再按Go.");
    static inline const QString ModifiedMessage = QStringLiteral("修改成功!");
    static inline const QString DeletedMessage = QStringLiteral("日记删除了.");
    static inline const QString DeleteButton = QStringLiteral("删除");
    static inline const QString CancelButton = QStringLiteral("取消");
    static inline const QString OldPasswordPrompt = QStringLiteral("请输入旧密码");
    static inline const QString NewPasswordPrompt = QStringLiteral("请输入新密码");
    static inline const QString WrongPasswordMessage = QStringLiteral("操作错误");
    static inline const QString EmptyNewPasswordMessage = QStringLiteral("新密码不能为空.");
    // The new password is typed twice: a typo would lock a sealed diary for good.
    static inline const QString NewPasswordAgainPrompt
        = QStringLiteral("请再输入一次新密码\n(以前做的备份仍然只能用旧密码打开)");
    static inline const QString NewPasswordMismatchMessage = QStringLiteral("两次输入的新密码不一样, 密码没有改.");
    static inline const QString TodayButtonText = QStringLiteral("今天");
    static inline const QString ClockPrefix = QStringLiteral("现在是:");
    static inline const QString DateLabelPrompt = QStringLiteral(" ----请点击----");
    // Finding days: the keys named in the date label's tooltip, and what
    // the next and previous entry say at either end.
    static inline const QString FindingKeysTip
        = QStringLiteral("查找日记 (Ctrl+F)\n前一篇, 后一篇 (Ctrl+PageUp, Ctrl+PageDown)\n"
                         "写Go打开的那一天 (Ctrl+Shift+N)");
    // The book (forms/form1book.cpp): its key, named in the date label's
    // tooltip under the finding keys, and what it asks and says.
    static inline const QString BookKeyTip = QStringLiteral("把日记印成书 (Ctrl+Shift+P)");
    static inline const QString BookRangePrompt
        = QStringLiteral("要印哪些日子? 请输入起止日期, 如 2024-01-01 2024-12-31\n(空着就印全部日记)");
    static inline const QString BookRangeRefused
        = QStringLiteral("看不懂这些日期, 请输入起止两个日期, 如 2024-01-01 2024-12-31.");
    static inline const QString BookFileTitle = QStringLiteral("把日记印成书");
    static inline const QString BookOverDiaryRefused = QStringLiteral("不能把书写在日记文件上, 请换一个文件名.");
    static inline const QString BookProgress = QStringLiteral("正在印书...");
    static inline const QString MergeButton = QStringLiteral("合并");
    static inline const QString MergeLaterButton = QStringLiteral("以后再说");
    static inline const QString MergeComparing = QStringLiteral("正在比较冲突副本和日记...");
    static inline const QString MergeProgress = QStringLiteral("正在合并冲突副本...");
    static inline const QString CopyPasswordPrompt
        = QStringLiteral("冲突副本的密码和这本日记的不一样.\n请输入副本的密码");
    static inline const QString CopyWrongPasswordMessage = QStringLiteral("副本的密码不对, 没有合并. 副本还在原处.");
    static QString bookWrittenMessage(int days, const QString &path)
    {
        return QStringLiteral("印好了: %1天的日记, 在%2").arg(days).arg(path);
    }
    static inline const QString FutureDayMessage = QStringLiteral("这一天还没有到, 不能写日记.");
    static inline const QString NoLaterEntryMessage = QStringLiteral("后面没有日记了.");
    static inline const QString NoEarlierEntryMessage = QStringLiteral("前面没有日记了.");

    // Asked before the loaded entry of `day` (as the window shows days) is deleted.
    static QString deleteQuestion(const QString &day)
    {
        return QStringLiteral("确定要删除") + day + QStringLiteral("的日记吗?");
    }

    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The key the password window opened, for the record sources of this
    // window and of the new entry window it opens; nothing for a diary kept
    // in the clear. Handed over before Form_Load.
    void receiveKey(std::optional<DataKey> key);

    void Form_Load();

    QPlainTextEdit *Text1;
    ClickLabel *Label1; // close
    ClickLabel *write;
    ClickLabel *edit;
    ClickLabel *Label2; // delete
    ClickLabel *Label3; // clock
    ClickLabel *Label4; // date
    ClickLabel *Label5; // password
    ClickLabel *Label6; // go
    QCalendarWidget *MonthView1;
    QTimer Timer1;
    DataControl Data1;
    DataControl Data2;

    void Timer1_Timer();

    // Finding days (form1finding.cpp): the written days marked on the
    // calendar, the search window (Ctrl+F), and the next and previous
    // written day (Ctrl+PageDown, Ctrl+PageUp).
    CalendarMarks *calendarMarks() const { return m_marks; }
    SearchWindow *searchWindow() const { return m_searchWindow; }
    // A draft offered back after the password: the main window's text area
    // gets its text with its day loaded, or the new entry window opens with
    // it. Nothing is stored until the user saves as usual.
    void restoreDraft(const DraftFile::Draft &draft);
    DraftKeeper &drafts() { return m_drafts; }
    // Keeps the window's record sources, and the new entry window's, on the
    // file at the diary's path (see DiaryFollower).
    DiaryFollower &follower() { return m_follower; }
    // Offers to merge a sync service's conflict copy beside the diary
    // (form1merging.cpp): 合并 merges it day by day off the window's thread,
    // says what came of it and moves it into the backups; the calendar, its
    // marks and the search follow. 以后再说 leaves it where it is.
    void offerMerge(const ConflictCopies::Copy &copy);
    // The diary's texts held for the searches (see TextMemory).
    const TextMemory &textMemory() const { return *m_memory; }

signals:
    // The password was changed: the backups made before open with the old one.
    void passwordChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Label1_Click();
    void Label4_Click();
    void MonthView1_DateClick(const QDate &day);
    void Label6_Click();
    void edit_Click();
    void Label2_Click();
    void Label5_Click();
    void write_Click();

    // Overwriting and deleting act on the loaded entry only when the window
    // shows one: a message is shown and false returned otherwise.
    bool loadedEntryIsShown(const QString &noEntryMessage);
    // Puts a text into the text area as the window's own, not the user's.
    void showInTextArea(const QString &text);
    void scheduleClock();
    // The calendar's way back to today (a button and Ctrl+T) and to the
    // day loaded (Ctrl+L).
    void addCalendarJumps();
    // Drafts (forms/form1drafts.cpp): the text area's from the window's
    // loading on, and the new entry window's while it is open.
    void keepDrafts();
    // The new entry window for `day` (today, following the clock, when
    // nothing), with a draft's text put back, or refused at once when the
    // day is written.
    void openNewEntryWindow(const std::optional<QDate> &day, const std::optional<QString> &restoredText = std::nullopt);
    // Writes the day the go label loaded, when it has no entry yet, in the
    // new entry window (Ctrl+Shift+N): a day missed can be written later.
    void writeLoadedDay();

    // A new file was put in the diary's place and the record sources are
    // open on it: the marks, the search and an untouched loaded day follow.
    void diaryFollowed();

    // Finding days (form1finding.cpp).
    void setUpFinding();
    void showSearchWindow();
    // Loads `day` as taking it on the calendar and the go label do.
    void loadChosenDay(const QDate &day);
    // Selects in the text area where the words searched for first stand.
    void selectFirstHit(const QStringList &words);
    void loadNeighbourDay(bool later);
    // The date label's tooltip names the day the go label loaded by its lunar
    // date too, after what it says of the keys.
    void showLoadedDayTip(const QDate &day);
    QString m_dateLabelTip;

    // Writes the chosen days as a book, a PDF, off the window's thread
    // (Ctrl+Shift+P).
    void printBook();
    CalendarMarks *m_marks = nullptr;
    SearchWindow *m_searchWindow = nullptr;
    // The day the go label last loaded: the next and previous entry go from it.
    std::optional<QDate> m_loadedDay;

    // The diary's key. It stays in this one place: a password change moves
    // the new key into it, so the record sources that borrow it see it.
    std::optional<DataKey> m_key;
    const DataKey *key() const { return m_key ? &*m_key : nullptr; }
    // The texts, opened once after the password for the searches; kept
    // current by the record sources, filled anew for a new file, wiped with
    // the window. Shared only with the search threads, which have ended
    // before this window's members go.
    std::shared_ptr<TextMemory> m_memory = std::make_shared<TextMemory>();

    // The background picture for the screen the window was last painted on.
    QPixmap m_background;
    // True once the go label has loaded a day, until the date label is clicked.
    // Overwriting and deleting act only then: after the window's loading the
    // loaded entry is today's row although the text area shows none of it,
    // and after a click on the date label it is just the diary's first row.
    bool m_dayLoaded = false;
    // The entry the go label last put into the text area, so that overwriting
    // an untouched entry keeps it exactly as stored.
    std::optional<ShownEntry> m_shownEntry;
    // The text area's text as the window last put it there or stored it:
    // anything else was typed, and the go label asks before it is replaced.
    QString m_untouchedText;
    // The day the text area's text is typed for: today from the window's
    // loading, then the day the go label last loaded.
    QDate m_textAreaDay;
    DiaryFollower m_follower{Data2};
    // Last, so that it goes first: what it writes as the window goes reads
    // the members above.
    DraftKeeper m_drafts;
};
