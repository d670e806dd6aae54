/*
 * Turns a day and its occurrence number into a file name and back. Occurrence 1 gives date.iso()
 * plus ".txt", and occurrence 3 gives date.iso() plus ".3.txt".
 */
#include "dayfiles.h"

#include <QRegularExpression>

namespace DayFiles {

QString name(const EntryDate &date, int occurrence)
{
    const QString number = occurrence > 1 ? QStringLiteral(".%1").arg(occurrence) : QString();
    return date.iso() + number + QStringLiteral(".txt");
}

std::optional<Name> parse(const QString &fileName)
{
    // A suffix of .1, or one with a leading zero, does not match, so only the names that name()
    // writes, plus .md ones, parse, and no suffix means occurrence 1. For example,
    // 2024-03-05.12.md gives occurrence 12.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([0-9]{4}-[0-9]{2}-[0-9]{2}(?:T[0-9]{2}:[0-9]{2}:[0-9]{2})?)(?:\.([2-9]|[1-9][0-9]+))?\.(?:txt|md)$)"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<EntryDate> date = EntryDate::fromIso(match.captured(1));
    if (!date)
        return std::nullopt;
    return Name{*date, match.capturedLength(2) > 0 ? match.captured(2).toInt() : 1};
}

} // namespace DayFiles
