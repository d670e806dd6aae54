#include "otherdiary.h"

#include "almanahformat.h"
#include "importsource.h"
#include "lifeographformat.h"
#include "rednotebookformat.h"

#include <QRegularExpression>

QByteArray OtherDiaryText::withTags(const QString &text, const QStringList &tags)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList words;
    for (const QString &tag : tags) {
        const QString word = tag.trimmed().replace(spaces, QStringLiteral("_"));
        if (!word.isEmpty())
            words << u'#' + word;
    }
    if (words.isEmpty())
        return text.toUtf8();
    const QString line = words.join(u' ');
    if (text.isEmpty())
        return line.toUtf8();
    const QString lineBreak = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return (text + (text.endsWith(lineBreak) ? QString() : lineBreak) + line).toUtf8();
}

void readOtherDiary(OtherDiary format, const QString &path, const std::function<void(ExchangeEntry &&)> &take,
                    QStringList &skipped)
{
    const auto takeChecked = [&](ExchangeEntry &&entry) {
        requireEntryLimit(entry, path);
        take(std::move(entry));
    };
    switch (format) {
    case OtherDiary::RedNotebook:
        return RedNotebookFormat::read(path, takeChecked, skipped);
    case OtherDiary::Almanah:
        return AlmanahFormat::read(path, takeChecked, skipped);
    case OtherDiary::Lifeograph:
        return LifeographFormat::read(path, takeChecked, skipped);
    }
}
