// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datacontrol.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <optional>

class DiaryFollower;

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

// The new entry window, shown modally from the main window: today's entry is
// written here, once a day.
class Form2 : public QDialog
{
    Q_OBJECT
public:
    static inline const QString AlreadyWrittenMessage = QStringLiteral("今天的日记已经写了,如要修改请按修改日记按钮.");
    // The same for a draft of another day put back here.
    static QString dayAlreadyWrittenMessage(const QString &day)
    {
        return day + QStringLiteral("的日记已经写了,如要修改请按修改日记按钮.");
    }

    explicit Form2(QWidget *parent = nullptr);
    ~Form2() override;

    // Data1 follows the diary's file with the main window's record sources:
    // a save first makes sure it writes the file now at the diary's path.
    void followWith(DiaryFollower *follower);

    void Form_Load();
    // Points Data1 at today's rows: true when today already has a written
    // entry (an empty one does not count), so that the window need not open
    // for text that could not be saved.
    bool todayIsWritten();
    // The same for any day.
    bool dayIsWritten(const QDate &day);

    // The window's line that names the day written, and where it shows it:
    // the frame's title, which the screen reader reads with the text area.
    static QString dayLine(const QDate &day);
    void showDay(const QDate &day);

    // 不写了, Escape, and every other way of closing without saving: text
    // typed goes only when the user says so.
    void reject() override;

    // The day the entry is saved for: today, as the clock says at the save,
    // unless a draft typed for another day was put back here.
    void setEntryDay(const QDate &day) { m_entryDay = day; }
    QDate entryDay() const;

    QGroupBox *Frame1;
    QPlainTextEdit *Text1;
    QGroupBox *Frame2;
    QPushButton *Command1; // save
    QPushButton *Command2; // cancel
    DataControl Data1;

signals:
    // The text was stored as the day's entry.
    void entryStored();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();

    QPointer<DiaryFollower> m_follower;

    std::optional<QDate> m_entryDay;
};
