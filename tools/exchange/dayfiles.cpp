// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/dayfiles.h"

namespace DayFiles {

QString name(const EntryDate &date, int occurrence)
{
    const QString number = occurrence > 1 ? QStringLiteral(".%1").arg(occurrence) : QString();
    return date.iso() + number + QStringLiteral(".txt");
}

// Read by hand rather than by a pattern: a folder may hold many names.
std::optional<Name> parse(const QString &fileName)
{
    QStringView stem(fileName);
    if (stem.endsWith(u".txt"))
        stem.chop(4);
    else if (stem.endsWith(u".md"))
        stem.chop(3);
    else
        return std::nullopt;

    const qsizetype dateLength = stem.size() > 10 && stem[10] == u'T' ? 19 : 10;
    if (stem.size() < dateLength)
        return std::nullopt;
    const std::optional<EntryDate> date = EntryDate::fromIso(stem.first(dateLength));
    if (!date)
        return std::nullopt;

    // Nothing more, or "." and a number from 2 on without leading zeros.
    const QStringView rest = stem.sliced(dateLength);
    if (rest.isEmpty())
        return Name{*date, 1};
    if (rest.size() < 2 || rest[0] != u'.' || rest[1] == u'0')
        return std::nullopt;
    bool ok = false;
    const int occurrence = rest.sliced(1).toInt(&ok);
    const bool digitsOnly
        = std::all_of(rest.begin() + 1, rest.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
    if (!ok || !digitsOnly || occurrence < 2)
        return std::nullopt;
    return Name{*date, occurrence};
}

} // namespace DayFiles
