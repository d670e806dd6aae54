// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/tagline.h"

#include <QRegularExpression>

QByteArray TagLine::withTags(const QString &text, const QStringList &tags)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList words;
    for (const QString &tag : tags) {
        // Each tag is trimmed and each run of whitespace becomes one "_", e.g. " day  off "
        // becomes "#day_off". A tag that is blank after trimming is dropped.
        const QString word = tag.trimmed().replace(spaces, QStringLiteral("_"));
        if (!word.isEmpty())
            words << u'#' + word;
    }
    if (words.isEmpty())
        return text.toUtf8();
    const QString line = words.join(u' ');
    if (text.isEmpty())
        return line.toUtf8();
    // If the text holds any CRLF, the tag line follows a CRLF. A text that already ends in that
    // break gets no second one.
    const QString lineBreak = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return (text + (text.endsWith(lineBreak) ? QString() : lineBreak) + line).toUtf8();
}
