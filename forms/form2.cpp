// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form2.h"

#include "forms/diaryfollower.h"
#include "forms/textarea.h"
#include "forms/windowlook.h"
#include "shell/appinfo.h"
#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "store/datetext.h"
#include "store/diaryformat.h"
#include "store/lunardate.h"

#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

Form2::Form2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    makeBorderless(this, 4605, 3465);
    setWindowModality(Qt::ApplicationModal);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(60, 0, 4455, 2895));
    Frame1->setFocusPolicy(Qt::NoFocus);

    Text1 = new QPlainTextEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(120, 240, 4215, 2535));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1->setAccessibleName(QStringLiteral("今天的日记"));

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(2280, 2880, 2175, 495));
    Frame2->setFocusPolicy(Qt::NoFocus);

    Command1 = new QPushButton(QStringLiteral("写好了"), Frame2);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(240, 170, 735, 255));
    Command2 = new QPushButton(QStringLiteral("不写了"), Frame2);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipsRect(1200, 170, 735, 255));
    for (QPushButton *button : {Command1, Command2}) {
        // Neither is the default button: Enter presses only a focused button.
        button->setDefault(false);
        button->setAutoDefault(false);
    }

    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Text1);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    // Saved from the text too, without reaching for the button; Enter alone
    // stays a new line.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *save = new QShortcut(keys, this);
        connect(save, &QShortcut::activated, Command1, &QPushButton::click);
    }
    Command1->setToolTip(QStringLiteral("写好了 (Ctrl+Enter)"));
    Command1->setFocus();
}

Form2::~Form2()
{
    if (m_follower)
        m_follower->untrack(Data1);
}

void Form2::followWith(DiaryFollower *follower)
{
    m_follower = follower;
    if (follower)
        follower->track(Data1);
}

QString Form2::dayLine(const QDate &day)
{
    // The lunar date without its year: the frame's title has little room.
    return DateText::fromDate(day) + QStringLiteral("的日记 (") + shortLunarText(day) + u')';
}

void Form2::showDay(const QDate &day)
{
    Frame1->setTitle(dayLine(day));
    Text1->setAccessibleName(dayLine(day));
}

void Form2::keyPressEvent(QKeyEvent *event)
{
    // A focused button is pressed by Enter as well as by Space.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            event->accept();
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void Form2::Form_Load()
{
    Data1.setDatabaseName(App::databasePath());
    Data1.setRecordSource(DiaryFormat::entriesQuery());
    Data1.Refresh();
}

bool Form2::dayIsWritten(const QDate &day)
{
    Data1.setDatabaseName(App::databasePath());
    Data1.setRecordSource(DiaryFormat::dayQuery(DateText::fromDate(day)));
    Data1.Refresh();
    return Data1.Recordset().holdsWrittenEntry();
}

bool Form2::todayIsWritten()
{
    return dayIsWritten(App::today());
}

void Form2::Command1_Click()
{
    runHandler(Activity::SavingChange, [this] {
        // One reading of the clock for the check and the row: across midnight
        // two readings would add a second row for a day that has one. The
        // day may have turned since the window opened: it is checked again.
        // A file put in the diary's place meanwhile is the one written; one
        // that does not open keeps the text here, as typed.
        if (m_follower && !m_follower->follow())
            return;
        const QDate day = entryDay();
        if (!dayIsWritten(day)) {
            // An empty entry left by a stray key gives its row to the text.
            OpenResult &today = Data1.Recordset();
            const bool emptyRow = !(today.BOF() || today.EOF_());
            if (emptyRow) {
                today.Edit();
            } else {
                today.AddNew();
                today.Fields(QLatin1String(DiaryFormat::DateField)).setValue(day.startOfDay());
            }
            today.Fields(QLatin1String(DiaryFormat::TextField)).setValue(textAreaText(Text1));
            today.Update();
            emit entryStored();
        } else {
            MsgBox(day == App::today() ? AlreadyWrittenMessage : dayAlreadyWrittenMessage(DateText::fromDate(day)));
        }
        done(QDialog::Accepted);
    });
}

void Form2::Command2_Click()
{
    reject();
}

void Form2::reject()
{
    if (!textAreaText(Text1).isEmpty() && !userDiscardsTypedText()) {
        Text1->setFocus();
        return;
    }
    QDialog::reject();
}

QDate Form2::entryDay() const
{
    return m_entryDay.value_or(App::today());
}
