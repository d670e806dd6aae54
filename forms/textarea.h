// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPlainTextEdit;

// Asked before text the user typed is thrown away: 放弃 throws it away,
// 继续写 (the default, and Escape) keeps it.
inline const QString DiscardTypedTextQuestion = QStringLiteral("放弃写好的文字吗?");
inline const QString DiscardButton = QStringLiteral("放弃");
inline const QString KeepWritingButton = QStringLiteral("继续写");
// Asks the question; true when the user says 放弃.
bool userDiscardsTypedText();

// The text of a text area as the user sees it. QPlainTextEdit::toPlainText
// would turn no-break spaces into blanks and line separators into line
// breaks; here only the breaks between lines become "\n".
QString textAreaText(const QPlainTextEdit *textArea);

// An entry shown in a text area, and what the area gives back for it: a
// stored text with CR or CRLF breaks reads back with "\n" breaks.
struct ShownEntry
{
    QString stored;
    QString shown;

    // The text to store for what the area holds now: the entry exactly as it
    // was stored when the user left it untouched, and otherwise the area's
    // text with the entry's own CRLF breaks where it used them throughout.
    QString textToStore(const QString &areaText) const;
};
