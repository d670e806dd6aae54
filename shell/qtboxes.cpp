// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/qtboxes.h"

#include "shell/appinfo.h"
#include "shell/passwordbox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

// The boxes speak Chinese like the rest of the program, whatever Qt's own
// translations say.
static const QString OkText = QStringLiteral("确定");
static const QString CancelText = QStringLiteral("取消");

void QtBoxes::messageBox(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, App::Title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setEscapeButton(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(OkText);
    box.exec();
}

QString QtBoxes::inputBox(const QString &prompt, bool masked)
{
    QInputDialog dialog;
    dialog.setWindowTitle(App::Title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    auto *box = dialog.findChild<QLineEdit *>();
    if (masked && box)
        makePasswordBox(box);
    dialog.setOkButtonText(OkText);
    dialog.setCancelButtonText(CancelText);
    dialog.setWindowModality(Qt::ApplicationModal);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The box is emptied before the dialog goes, what was typed overwritten
    // in its buffer, which the dialog's own copy shares: the caller's copy is
    // the only one left, and the caller wipes it (SecretText).
    QString typed = box ? takePassword(box) : dialog.textValue();
    dialog.setTextValue(QString());
    if (!accepted)
        wipe(typed);
    return typed;
}

Boxes::NewDiaryAnswer QtBoxes::newDiaryBox(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, App::Title, text);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton *create = box.addButton(QStringLiteral("创建"), QMessageBox::AcceptRole);
    QPushButton *chooseFolder = box.addButton(QStringLiteral("选择文件夹…"), QMessageBox::ActionRole);
    QPushButton *cancel = box.addButton(CancelText, QMessageBox::RejectRole);
    box.setDefaultButton(create);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == create)
        return NewDiaryAnswer::Create;
    return box.clickedButton() == chooseFolder ? NewDiaryAnswer::ChooseFolder : NewDiaryAnswer::Cancel;
}

// Shows a file dialog modal to the program: the full path chosen, or empty.
// Where the desktop's own dialog is not used, Qt's speaks Chinese in what
// it says most.
static QString chosenPath(QFileDialog &dialog, const QString &nameLabel, const QString &acceptLabel)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("位置:"));
    dialog.setLabelText(QFileDialog::FileName, nameLabel);
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("类型:"));
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    dialog.setLabelText(QFileDialog::Reject, CancelText);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

QString QtBoxes::folderBox(const QString &title)
{
    QFileDialog dialog(nullptr, title, QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosenPath(dialog, QStringLiteral("文件夹:"), QStringLiteral("选择"));
}

QString QtBoxes::saveFileBox(const QString &title, const QString &suggested, const QString &filter)
{
    QFileDialog dialog(nullptr, title, QDir::home().filePath(suggested), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosenPath(dialog, QStringLiteral("文件名:"), QStringLiteral("保存"));
}

bool QtBoxes::questionBox(const QString &text, const QString &goOn, const QString &keep)
{
    QMessageBox box(QMessageBox::NoIcon, App::Title, text);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton *goOnButton = box.addButton(goOn, QMessageBox::DestructiveRole);
    QPushButton *keepButton = box.addButton(keep, QMessageBox::RejectRole);
    box.setDefaultButton(keepButton);
    box.setEscapeButton(keepButton);
    box.exec();
    return box.clickedButton() == goOnButton;
}

void QtBoxes::runtimeError(int number, const QString &description)
{
    QMessageBox box(QMessageBox::Critical, App::Title,
                    QStringLiteral("运行时错误 '%1':\n\n%2").arg(number).arg(description), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.button(QMessageBox::Ok)->setText(OkText);
    box.exec();
}

void QtBoxes::endProgram()
{
    // Leaves every event loop, nested ones too, so the program ends at once.
    QCoreApplication::exit(0);
}
