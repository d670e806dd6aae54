#include "forms/textarea.h"

#include <QPlainTextEdit>
#include <QTextDocument>

QString textAreaText(const QPlainTextEdit *textArea)
{
    QString text = textArea->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

static bool breaksAreAllCrLf(const QString &text)
{
    const qsizetype crlf = text.count(QStringLiteral("\r\n"));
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
