// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPlainTextEdit;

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
