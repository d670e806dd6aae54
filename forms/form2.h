#pragma once

#include "store/datacontrol.h"

#include <QDialog>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

// The new entry window, shown modally from the main window: today's entry is
// written here, once a day.
class Form2 : public QDialog
{
    Q_OBJECT
public:
    static inline const QString AlreadyWrittenMessage =
        QStringLiteral("今天的日记已经写了,如要修改请按修改日记按钮.");

    explicit Form2(QWidget *parent = nullptr);

    void Form_Load();

    QGroupBox *Frame1;
    QPlainTextEdit *Text1;
    QGroupBox *Frame2;
    QPushButton *Command1; // save
    QPushButton *Command2; // cancel
    DataControl Data1;

protected:
    // Esc does not close the window: only its two buttons do.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();
};
