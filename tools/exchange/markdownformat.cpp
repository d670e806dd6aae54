// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/markdownformat.h"

#include "tools/common/admintext.h"

namespace MarkdownFormat {

namespace {

constexpr QByteArrayView HeadingStart("## ");
constexpr QByteArrayView BlankLine("\n\n");
constexpr QByteArrayView Marker("\n\n## ");

// The bytes from `at` on, at most `length` of them; empty past the end.
QByteArrayView part(QByteArrayView text, qsizetype at, qsizetype length = -1)
{
    if (at >= text.size())
        return {};
    const qsizetype left = text.size() - at;
    return text.sliced(at, length < 0 || length > left ? left : length);
}

// A heading line at `at` (its "## ") followed by a blank line: the date and
// where the text after the blank line starts.
std::optional<std::pair<EntryDate, qsizetype>> headingAt(QByteArrayView text, qsizetype at)
{
    if (!part(text, at).startsWith(HeadingStart))
        return std::nullopt;
    const qsizetype dateStart = at + HeadingStart.size();
    for (const qsizetype length : {10, 19}) { // "2026-12-13" or "2026-12-13T08:30:00"
        const qsizetype lineEnd = dateStart + length;
        if (part(text, lineEnd, BlankLine.size()) != BlankLine)
            continue;
        const QString date = QString::fromLatin1(part(text, dateStart, length));
        if (const std::optional<EntryDate> day = EntryDate::fromIso(date))
            return std::make_pair(*day, lineEnd + BlankLine.size());
    }
    return std::nullopt;
}

// The first "\n\n## <date>\n\n" at or after `from`: where its "\n\n" starts.
qsizetype nextHeading(QByteArrayView text, qsizetype from)
{
    for (qsizetype at = text.indexOf(Marker, from); at >= 0; at = text.indexOf(Marker, at + 1)) {
        if (headingAt(text, at + BlankLine.size()))
            return at;
    }
    return -1;
}

} // namespace

void append(QByteArray &out, const EntryDate &date, QByteArrayView text)
{
    out += HeadingStart;
    out += date.iso().toLatin1();
    out += BlankLine;
    out += text;
    out += BlankLine;
}

bool splitsEntry(QByteArrayView text)
{
    // A heading that would end the entry early starts with the marker, inside
    // the text; only its date and blank line may reach past the text's end.
    if (!text.contains(Marker))
        return false;
    const QByteArray block = text.toByteArray() + BlankLine.toByteArray();
    const qsizetype at = nextHeading(block, 0);
    return at >= 0 && at < text.size();
}

QList<ExchangeEntry> read(QByteArrayView utf8)
{
    requireUtf8(utf8, AdminText::tr("the markdown file"));
    if (utf8.startsWith("\xEF\xBB\xBF")) // an editor's byte order mark
        utf8 = utf8.sliced(3);
    QList<ExchangeEntry> entries;
    qsizetype at = 0;
    while (at < utf8.size()) {
        const auto heading = headingAt(utf8, at);
        if (!heading) {
            const qsizetype line = utf8.first(at).count('\n') + 1;
            throw ExchangeError(AdminText::tr("line %1 of the markdown file is not a day heading such as "
                                              "\"## 2026-12-13\" followed by a blank line")
                                    .arg(line));
        }
        const qsizetype start = heading->second;
        qsizetype end = nextHeading(utf8, start);
        qsizetype next = end + BlankLine.size();
        if (end < 0) {
            // The last entry: its closing blank line, or what is left of it
            // after an editor trimmed the file.
            end = utf8.size();
            if (utf8.endsWith(BlankLine) && end - BlankLine.size() >= start)
                end -= BlankLine.size();
            else if (utf8.endsWith('\n') && end - 1 >= start)
                end -= 1;
            next = utf8.size();
        }
        entries.append({heading->first, utf8.sliced(start, end - start).toByteArray()});
        at = next;
    }
    return entries;
}

} // namespace MarkdownFormat
