// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/boxes.h"

// The real boxes: QMessageBox, QInputDialog and QFileDialog, modal to the whole
// program.
class QtBoxes : public Boxes
{
public:
    void messageBox(const QString &text) override;
    QString inputBox(const QString &prompt, bool masked) override;
    NewDiaryAnswer newDiaryBox(const QString &text) override;
    QString folderBox(const QString &title) override;
    QString saveFileBox(const QString &title, const QString &suggested, const QString &filter) override;
    bool questionBox(const QString &text, const QString &goOn, const QString &keep) override;
    void runtimeError(int number, const QString &description) override;
    void endProgram() override;
};
