// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/textarea.h"

#include "shell/boxes.h"

#include <QPlainTextEdit>
#include <QTextDocument>

// Asks before typed text is dropped, and maps area text back to stored text: unchanged text
// returns the stored original, and edited text gets CRLF breaks again when the stored text used
// only those.
bool userDiscardsTypedText()
{
    return boxes().questionBox(DiscardTypedTextQuestion, DiscardButton, KeepWritingButton);
}

QString textAreaText(const QPlainTextEdit *textArea)
{
    QString text = textArea->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

static bool breaksAreAllCrLf(const QString &text)
{
    const qsizetype crlf = text.count(QStringLiteral("\r\n"));
    // "a\r\nb" counts 1, 1 and 1, so true; a lone \r or \n makes the counts differ, and text with
    // no breaks is false.
    return crlf > 0 && crlf == text.count(u'\n') && crlf == text.count(u'\r');
}

QString ShownEntry::textToStore(const QString &areaText) const
{
    if (areaText == shown)
        return stored;
    if (breaksAreAllCrLf(stored)) {
        QString text = areaText;
        return text.replace(u'\n', QStringLiteral("\r\n"));
    }
    return areaText;
}
