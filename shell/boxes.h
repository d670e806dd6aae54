// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Everything the windows ask of the user outside their own controls, and the
// end of the program. Tests put a scripted stand-in in place of the real boxes.
class Boxes
{
public:
    virtual ~Boxes() = default;

    // A text, one OK button, no icon, titled Mossvale, modal to the program.
    virtual void messageBox(const QString &text) = 0;
    // A prompt and an empty one-line field, OK and Cancel, titled Mossvale.
    // Cancel yields the empty text, like OK on an empty field. `masked` hides
    // what is typed, for passwords.
    virtual QString inputBox(const QString &prompt, bool masked) = 0;
    // The offer of a new diary: a text and three buttons, 创建 (create it where
    // the text says), 选择文件夹… (choose a folder for it) and 取消 (cancel),
    // titled Mossvale. Closing the box cancels.
    enum class NewDiaryAnswer { Create, ChooseFolder, Cancel };
    virtual NewDiaryAnswer newDiaryBox(const QString &text) = 0;
    // A dialog that picks an existing folder, titled `title`, starting in the
    // user's home folder. The folder's full path; empty when cancelled.
    virtual QString folderBox(const QString &title) = 0;
    // A dialog that names a new file, titled `title`, starting in the user's
    // home folder with `suggested` as the name and `filter` (such as
    // "PDF (*.pdf)") for the kind. The file's full path; empty when
    // cancelled.
    virtual QString saveFileBox(const QString &title, const QString &suggested, const QString &filter) = 0;
    // A question before something is lost for good: a text and two buttons,
    // `goOn` and `keep`, titled Mossvale. `keep` is the default button and
    // answers Escape and the closing of the box, so that a key pressed once
    // too often loses nothing. True for `goOn`.
    virtual bool questionBox(const QString &text, const QString &goOn, const QString &keep) = 0;
    // A failed operation: its number and description, titled Mossvale.
    virtual void runtimeError(int number, const QString &description) = 0;
    virtual void endProgram() = 0;
};

// The boxes in force: the real ones unless a test has put others in place.
Boxes &boxes();
// Puts `replacement` in force (nullptr: the real boxes again). Not owned.
void setBoxes(Boxes *replacement);

inline void MsgBox(const QString &text)
{
    boxes().messageBox(text);
}
inline QString InputBox(const QString &prompt, bool masked = false)
{
    return boxes().inputBox(prompt, masked);
}
inline void EndProgram()
{
    boxes().endProgram();
}
