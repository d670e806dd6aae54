// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form1.h"

#include "forms/calendarmarks.h"
#include "forms/clicklabel.h"
#include "forms/searchwindow.h"
#include "forms/windowlook.h"
#include "shell/appinfo.h"
#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "shell/progresswait.h"
#include "shell/storemessages.h"
#include "store/datetext.h"
#include "store/diaryformat.h"
#include "store/secrettext.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>

namespace {

const QColor White(255, 255, 255);
const QColor LightYellow(255, 255, 128);
const QColor Red(255, 0, 0);

// The face the action labels were drawn for, then Chinese faces that are
// commonly installed, in case it is not.
QFont actionFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("文鼎妞妞体"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("Droid Sans Fallback")});
    font.setPointSize(15);
    font.setBold(true);
    return font;
}

ClickLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry,
                      const QColor &color = QColor())
{
    auto *label = new ClickLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    if (color.isValid())
        label->setTextColor(color);
    return label;
}

} // namespace

Form1::Form1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    makeBorderless(this, 9030, 6450);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(120, 1800, 4695, 4335));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1->setAccessibleName(QStringLiteral("日记内容"));

    Label1 = makeLabel(this, "Label1", QStringLiteral(">>关闭<<"), twipsRect(8040, 240, 735, 255), White);
    write = makeLabel(this, "write", QStringLiteral("写日记"), twipsRect(5040, 900, 975, 375), LightYellow);
    edit = makeLabel(this, "edit", QStringLiteral("修改日记"), twipsRect(6120, 900, 1335, 375), LightYellow);
    Label2 = makeLabel(this, "Label2", QStringLiteral("删除日记"), twipsRect(7560, 900, 1335, 375), LightYellow);
    for (ClickLabel *action : {write, edit, Label2})
        action->setFont(actionFont());
    write->setToolTip(QStringLiteral("你要写日记吗?"));
    edit->setToolTip(QStringLiteral("你要修改日记吗?"));
    Label2->setToolTip(QStringLiteral("你要删除日记吗?"));
    Label1->setToolTip(QStringLiteral("关闭日记本"));

    Label3 = makeLabel(this, "Label3", QString(), twipsRect(600, 1395, 4095, 255), White);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Named apart from its text, the clock does not announce every second.
    Label3->setAccessibleName(QStringLiteral("时钟"));

    Label4 = makeLabel(this, "Label4", DateLabelPrompt, twipsRect(7005, 3105, 1430, 255));
    Label4->setToolTip(QStringLiteral("点击查看你要查看的日记"));
    Label5 = makeLabel(this, "Label5", QStringLiteral("修改密码"), twipsRect(7920, 4560, 735, 255), Red);
    Label6 = makeLabel(this, "Label6", QStringLiteral("    Go..."), twipsRect(7200, 3720, 975, 255), White);

    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setAccessibleName(QStringLiteral("日历"));
    MonthView1->setGeometry(twipsRect(4875, 3000, 4065, 2220));
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthView1->setDateRange(QDate(1753, 1, 1), QDate(9999, 12, 31));
    MonthView1->setSelectedDate(QDate(2003, 12, 13));
    QFont small = MonthView1->font();
    small.setPixelSize(10);
    MonthView1->setFont(small);
    MonthView1->setAutoFillBackground(true);
    MonthView1->hide();
    MonthView1->raise();
    addCalendarJumps();

    connect(Label1, &ClickLabel::clicked, this, &Form1::Label1_Click);
    connect(write, &ClickLabel::clicked, this, &Form1::write_Click);
    connect(edit, &ClickLabel::clicked, this, &Form1::edit_Click);
    connect(Label2, &ClickLabel::clicked, this, &Form1::Label2_Click);
    connect(Label4, &ClickLabel::clicked, this, &Form1::Label4_Click);
    connect(Label5, &ClickLabel::clicked, this, &Form1::Label5_Click);
    connect(Label6, &ClickLabel::clicked, this, &Form1::Label6_Click);
    connect(MonthView1, &QCalendarWidget::clicked, this, &Form1::MonthView1_DateClick);
    // Enter on the calendar takes the day as a click on it does.
    connect(MonthView1, &QCalendarWidget::activated, this, &Form1::MonthView1_DateClick);

    // Every action from the keyboard too, wherever the focus is in the
    // window; a key does what a click on its label does, when it does.
    write->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N)});
    edit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S)});
    // Ctrl+D deletes a character in the text area on X11, and Delete always.
    Label2->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)});
    Label4->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_G)});
    Label6->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    Label5->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_P)});
    Label1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Q)});

    // The clock wakes at each new second rather than every millisecond: the
    // label changes within a few milliseconds of the second's start, and the
    // program sleeps in between.
    Timer1.setSingleShot(true);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    scheduleClock();

    setTabOrder(Text1, MonthView1);
    Text1->setFocus();
    Data1.useMemory(m_memory.get());
    Data2.useMemory(m_memory.get());
    m_follower.track(Data1);
    connect(&m_follower, &DiaryFollower::keyOpened, this, [this](const DataKey *opened) {
        receiveKey(opened ? std::optional<DataKey>(opened->duplicate()) : std::nullopt);
    });
    connect(&m_follower, &DiaryFollower::followed, this, &Form1::diaryFollowed);
    setUpFinding();
}

void Form1::addCalendarJumps()
{
    // The calendar opens where the user last left it (December 2003 at
    // first): today, and the day loaded, are one key or one click away.
    const auto jumpTo = [this](const QDate &day) {
        MonthView1->setSelectedDate(day);
        MonthView1->showSelectedDate();
    };
    const auto addJump = [this](QKeyCombination keys, auto handler) {
        auto *shortcut = new QShortcut(QKeySequence(keys), MonthView1);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    addJump(Qt::CTRL | Qt::Key_T, [jumpTo] { jumpTo(App::today()); });
    addJump(Qt::CTRL | Qt::Key_L, [this, jumpTo] {
        if (m_loadedDay)
            jumpTo(*m_loadedDay);
    });
    auto *todayButton = new QToolButton(MonthView1);
    todayButton->setObjectName(QStringLiteral("todayButton"));
    todayButton->setText(TodayButtonText);
    todayButton->setToolTip(QStringLiteral("回到今天 (Ctrl+T)\n回到Go打开的那一天 (Ctrl+L)"));
    todayButton->setAutoRaise(true);
    todayButton->setFocusPolicy(Qt::NoFocus);
    connect(todayButton, &QToolButton::clicked, this, [jumpTo] { jumpTo(App::today()); });
    // Beside the month and the year, in the calendar's own bar, in its
    // colours: the bar is drawn in the highlight colour.
    QPalette onBar = todayButton->palette();
    for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
        onBar.setColor(role, MonthView1->palette().color(QPalette::HighlightedText));
    todayButton->setPalette(onBar);
    if (auto *bar = MonthView1->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar")))
        if (auto *row = qobject_cast<QBoxLayout *>(bar->layout()))
            row->insertWidget(row->count() - 1, todayButton);
}

void Form1::paintEvent(QPaintEvent *)
{
    // A high-density screen gets the picture painted at twice the size, not
    // the small one scaled up; either covers the same 600 x 430 pixels.
    const qreal ratio = devicePixelRatioF() > 1 ? 2 : 1;
    if (m_background.isNull() || m_background.devicePixelRatio() != ratio) {
        m_background = QPixmap(ratio > 1 ? QStringLiteral(":/background@2x.jpg") : QStringLiteral(":/background.jpg"));
        m_background.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the calendar without taking a day.
    if (event->key() == Qt::Key_Escape && MonthView1->isVisible()) {
        event->accept();
        MonthView1->setVisible(false);
        Text1->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

Form1::~Form1()
{
    // The search window reads the key, which goes with this window's members.
    delete m_searchWindow;
    m_memory->wipe();
}

void Form1::receiveKey(std::optional<DataKey> key)
{
    m_key = std::move(key);
    Data1.useKey(this->key());
    Data2.useKey(this->key());
    m_drafts.useKey(this->key());
}

void Form1::Form_Load()
{
    Data1.setDatabaseName(App::databasePath());
    Data2.setDatabaseName(App::databasePath());
    Data2.setRecordSource(DiaryFormat::passwordQuery());
    Data2.Refresh();
    // Before today's row is read: it may be one of the days put back.
    m_follower.bringBackOwnChanges();
    Data1.setRecordSource(
        DiaryFormat::dayQuery(DateText::fromDate(App::today()), DiaryFormat::FieldSpelling::Bracketed));
    Data1.Refresh();
    // Today's row is current, yet the text area is empty: nothing is on show
    // for overwriting or deleting until the go label loads a day.
    m_dayLoaded = false;
    if (!Data1.Recordset().holdsWrittenEntry())
        MsgBox(TodayNotWrittenMessage);
    Label6->setEnabled(false);
    keepDrafts();
    m_memory->fill(Data1.DatabaseName(), key());
}

// --- The clock --------------------------------------------------------------

void Form1::scheduleClock()
{
    const int intoSecond = QTime::currentTime().msec();
    Timer1.start(1000 - intoSecond + 1);
}

void Form1::Timer1_Timer()
{
    Label3->setText(ClockPrefix + DateText::fromDateTime(QDateTime::currentDateTime()));
    scheduleClock();
}

void Form1::Label1_Click()
{
    EndProgram();
}

// --- Choosing a day and showing its entry -----------------------------------

void Form1::Label4_Click()
{
    runHandler(Activity::LoadingDay, [this] {
        if (!m_follower.follow())
            return;
        MonthView1->setVisible(true);
        MonthView1->setFocus();
        Label6->setEnabled(true);
        Data1.setRecordSource(DiaryFormat::entriesQuery());
        m_dayLoaded = false;
        Data1.Refresh();
    });
}

void Form1::MonthView1_DateClick(const QDate &day)
{
    Label4->setText(DateText::fromDate(day));
    MonthView1->setVisible(false);
    Text1->setFocus();
}

void Form1::Label6_Click()
{
    runHandler(Activity::LoadingDay, [this] {
        if (!m_follower.follow())
            return;
        const QDate day = DateText::toDate(Label4->text());
        if (!day.isValid())
            return; // the date label holds no day yet: nothing to load
        if (textAreaText(Text1) != m_untouchedText && !userDiscardsTypedText())
            return;
        Data1.setRecordSource(DiaryFormat::dayQuery(DateText::fromDate(day)));
        Data1.Refresh();
        m_dayLoaded = true;
        m_loadedDay = day;
        m_textAreaDay = day;
        showLoadedDayTip(day);
        OpenResult &entry = Data1.Recordset();
        bool written = !(entry.BOF() || entry.EOF_());
        if (written) {
            QVariant text;
            try {
                text = entry.Fields(QLatin1String(DiaryFormat::TextField)).Value();
            } catch (const StoreError &error) {
                const bool planted = error.cause() == StoreError::Cause::EntryPlanted;
                if (error.cause() != StoreError::Cause::EntryDamaged && !planted)
                    throw;
                // One damaged (or planted) entry costs that day alone: the
                // others still load.
                m_shownEntry.reset();
                showInTextArea(QString());
                MsgBox(Label4->text() + (planted ? DayPlantedSuffix : DayDamagedSuffix));
                return;
            }
            written = text.isValid() && text.toString() != QString();
            if (written) {
                const QString stored = text.toString();
                showInTextArea(stored);
                m_shownEntry = ShownEntry{stored, textAreaText(Text1)};
            }
        }
        if (!written) {
            m_shownEntry.reset();
            MsgBox(Label4->text() + DayNotWrittenSuffix);
            showInTextArea(QString());
        }
    });
}

void Form1::diaryFollowed()
{
    m_memory->fill(Data1.DatabaseName(), key());
    m_marks->refresh();
    if (m_searchWindow) {
        m_searchWindow->useKey(key());
        m_searchWindow->diaryChanged();
    }
    // The drafts are bound to the new file from now on.
    m_drafts.flush();
    // A loaded day nobody typed over shows what the new file holds for it;
    // typed text stays as it is, for the user to save.
    if (!m_dayLoaded || textAreaText(Text1) != m_untouchedText)
        return;
    QString stored;
    OpenResult &entry = Data1.Recordset();
    if (!(entry.BOF() || entry.EOF_())) {
        try {
            stored = entry.Fields(QLatin1String(DiaryFormat::TextField)).Value().toString();
        } catch (const StoreError &) {
            return; // told when the day is loaded again
        }
    }
    showInTextArea(stored);
    if (stored.isEmpty())
        m_shownEntry.reset();
    else
        m_shownEntry = ShownEntry{stored, textAreaText(Text1)};
}

void Form1::showInTextArea(const QString &text)
{
    Text1->setPlainText(text);
    m_untouchedText = textAreaText(Text1);
}

// --- Overwriting and deleting the loaded entry ------------------------------

bool Form1::loadedEntryIsShown(const QString &noEntryMessage)
{
    if (!m_dayLoaded) {
        MsgBox(ChooseDayFirstMessage);
        return false;
    }
    OpenResult &entry = Data1.Recordset();
    if (entry.BOF() || entry.EOF_() || !entry.hasCurrentRow()) {
        MsgBox(noEntryMessage);
        return false;
    }
    return true;
}

void Form1::edit_Click()
{
    runHandler(Activity::SavingChange, [this] {
        if (!m_follower.follow())
            return;
        const QString areaText = textAreaText(Text1);
        if (areaText.isEmpty()) {
            MsgBox(EmptyCannotModifyMessage);
            return;
        }
        if (!loadedEntryIsShown(NoEntryCannotModifyMessage))
            return;
        const QString text = m_shownEntry ? m_shownEntry->textToStore(areaText) : areaText;
        OpenResult &entry = Data1.Recordset();
        entry.Edit();
        entry.Fields(QLatin1String(DiaryFormat::TextField)).setValue(text);
        entry.Update();
        if (m_shownEntry)
            m_shownEntry = ShownEntry{text, areaText};
        m_untouchedText = areaText;
        Data1.Refresh();
        m_drafts.settle(DraftFile::Place::MainTextArea);
        MsgBox(ModifiedMessage);
    });
}

void Form1::Label2_Click()
{
    runHandler(Activity::SavingChange, [this] {
        if (!m_follower.follow())
            return;
        if (textAreaText(Text1).isEmpty()) {
            MsgBox(EmptyCannotDeleteMessage);
            return;
        }
        if (!loadedEntryIsShown(NoEntryCannotDeleteMessage))
            return;
        OpenResult &entry = Data1.Recordset();
        const QDate day = entry.Fields(QLatin1String(DiaryFormat::DateField)).Value().toDateTime().date();
        if (!boxes().questionBox(deleteQuestion(DateText::fromDate(day)), DeleteButton, CancelButton))
            return;
        entry.Delete();
        // What the text area shows is stored nowhere now, as the user chose:
        // no question when the go label replaces it.
        m_shownEntry.reset();
        m_untouchedText = textAreaText(Text1);
        Data1.Refresh();
        m_drafts.settle(DraftFile::Place::MainTextArea);
        MsgBox(DeletedMessage);
    });
}

// --- Changing the password --------------------------------------------------

void Form1::Label5_Click()
{
    runHandler(Activity::PasswordChange, [this] {
        if (!m_follower.follow())
            return;
        // Each answer is wiped as the handler ends, whichever way it ends.
        const SecretText oldPassword(InputBox(OldPasswordPrompt, true));
        OpenResult &admin = Data2.Recordset();
        // Checking costs a key derivation: off the window's thread too.
        bool matched = false;
        runWithProgress(passwordCheckProgressText(),
                        [&] { matched = admin.checkPassword(oldPassword.text()).matched; });
        if (!matched) {
            MsgBox(WrongPasswordMessage);
            return;
        }
        const SecretText newPassword(InputBox(NewPasswordPrompt, true));
        // An empty password could never be typed into the password window:
        // storing it would lock the diary for good.
        if (newPassword.isEmpty()) {
            MsgBox(EmptyNewPasswordMessage);
            return;
        }
        if (const SecretText again(InputBox(NewPasswordAgainPrompt, true)); again.text() != newPassword.text()) {
            MsgBox(NewPasswordMismatchMessage);
            return;
        }
        // Every text is sealed anew under the new key: off the window's
        // thread, so that the window keeps drawing, behind the progress
        // window when it lasts; one change, there or not at all.
        std::optional<DataKey> fresh;
        runWithProgress(resealingProgressText(), [&] { fresh = admin.setPassword(newPassword.text()); });
        if (fresh)
            receiveKey(std::move(fresh));
        emit passwordChanged();
    });
}

// --- Writing today's entry --------------------------------------------------

void Form1::write_Click()
{
    openNewEntryWindow(std::nullopt);
}

void Form1::writeLoadedDay()
{
    if (!m_dayLoaded || !m_loadedDay) {
        MsgBox(ChooseDayFirstMessage);
        return;
    }
    if (*m_loadedDay > App::today()) {
        MsgBox(FutureDayMessage);
        return;
    }
    openNewEntryWindow(*m_loadedDay);
}
