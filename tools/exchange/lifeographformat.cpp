// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/lifeographformat.h"

#include "tools/common/admintext.h"
#include "tools/exchange/tagline.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// The first line a diary must hold, and the one value of the `V ` header field that is read.
const QByteArray Signature = QByteArrayLiteral("LIFEOGRAPHDB");
const QByteArray SupportedVersion = QByteArrayLiteral("2000");

// The flag characters that follow "E" on an entry's first line.
enum Flag { Chapter = 0, Favourite, Trashed, ToDo, Expanded, FlagCount };

// One entry record from the body: its flag characters, its packed date and its paragraphs with the
// alignment character dropped.
struct Entry
{
    QByteArray flags;
    quint32 date = 0;
    QStringList paragraphs;

    // `date` packs its fields into bits. Bit 31 marks an undated entry, bits 19 to 30 hold the
    // year, 15 to 18 the month, 10 to 14 the day and 0 to 9 the order within the day. For example,
    // (2026 << 19) | (12 << 15) | (13 << 10) | 1 is 2026-12-13 with order 1.
    bool undated() const { return date & 0x80000000u; }
    QDate day() const { return QDate(int((date >> 19) & 0xFFF), int((date >> 15) & 0xF), int((date >> 10) & 0x1F)); }
    int order() const { return int(date & 0x3FF); }
    // The first paragraph, or empty when there is none.
    QString title() const { return paragraphs.value(0); }
};

[[noreturn]] void notLifeograph(const QString &shownPath, const QString &why)
{
    throw ExchangeError(AdminText::tr("%1 is no Lifeograph 2 diary that can be read: %2").arg(shownPath, why));
}

// Refuses a diary of another version, or an encrypted one, from the header's
// fields up to its first empty line; `bodyStart` is the line after it.
void headerChecked(const QList<QByteArray> &lines, const QString &shownPath, qsizetype &bodyStart)
{
    if (lines.value(0) != Signature)
        notLifeograph(shownPath, AdminText::tr("it does not begin with LIFEOGRAPHDB"));
    qsizetype at = 1;
    QList<QByteArray> header;
    // The header is every line up to the first empty one or the end. `bodyStart` is that empty
    // line's index, which `entriesOf` passes over because it matches no record.
    while (at < lines.size() && !lines.at(at).isEmpty())
        header << lines.at(at++);
    bodyStart = at;
    // Gives the rest of the first header line that begins with `name`. An absent field gives no
    // value, and that fails both checks below.
    const auto field = [&header](const char *name) -> std::optional<QByteArray> {
        for (const QByteArray &line : header)
            if (line.startsWith(name))
                return line.mid(qstrlen(name));
        return std::nullopt;
    };
    const std::optional<QByteArray> version = field("V ");
    if (version != SupportedVersion)
        notLifeograph(shownPath,
                      AdminText::tr("its format version is %1; only version 2000, which Lifeograph 2 "
                                    "writes, can be read. Open it in Lifeograph 2 and save it first")
                          .arg(version ? QString::fromUtf8(*version) : AdminText::tr("not given")));
    // Only `E n` passes; any other value, or none, is reported as encrypted.
    if (field("E ") != QByteArray("n"))
        throw ExchangeError(AdminText::tr("%1 is an encrypted Lifeograph diary. Open it in Lifeograph, save a copy "
                                          "without a password, and import the copy")
                                .arg(shownPath));
}

// An entry's first line is `E`, then `FlagCount` flag characters indexed by `Flag`, then its date
// as a number. The Chapter flag is the line's second character and must be a space or `+`. `Ep`
// lines belong to the latest entry until an `ID` line starts another record. An `Ep` before any
// entry is ignored.
QList<Entry> entriesOf(const QList<QByteArray> &lines, qsizetype from, const QString &shownPath)
{
    QList<Entry> entries;
    bool inEntry = false;
    for (qsizetype at = from; at < lines.size(); ++at) {
        const QByteArray &line = lines.at(at);
        if (line.startsWith("ID")) {
            inEntry = false; // a new record: an entry, a theme, a filter…
        } else if (line.size() > 1 + FlagCount && line.at(0) == 'E' && (line.at(1) == ' ' || line.at(1) == '+')) {
            bool isNumber = false;
            // A line shaped like an entry's first line but with no number after its flags stops
            // the whole read.
            const quint32 date = line.mid(1 + FlagCount).toUInt(&isNumber);
            if (!isNumber)
                notLifeograph(shownPath, AdminText::tr("line %1 is no entry's first line").arg(at + 1));
            entries.append({line.mid(1, FlagCount), date, {}});
            inEntry = true;
        } else if (inEntry && line.startsWith("Ep")) {
            // One character of alignment, then the paragraph as it was typed.
            const QString paragraph = QString::fromUtf8(line.mid(2));
            if (paragraph.isEmpty())
                notLifeograph(shownPath, AdminText::tr("line %1 is a paragraph without its alignment").arg(at + 1));
            // Drops the single alignment character, which takes two UTF-16 units when it lies
            // outside the Basic Multilingual Plane.
            entries.last().paragraphs << paragraph.mid(paragraph.at(0).isHighSurrogate() ? 2 : 1);
        }
    }
    return entries;
}

// The names that ":name:" in a text tags with: those of the diary's entries.
QStringList tagsIn(const QStringList &paragraphs, const QSet<QString> &names)
{
    // Every `:…:` run that matches some entry's title becomes a tag once, in the order first met.
    // Matches do not overlap, so in `:a:b:` only `a` is tried.
    static const QRegularExpression reference(QStringLiteral(":([^:]+):"));
    QStringList tags;
    for (const QString &paragraph : paragraphs)
        for (const QRegularExpressionMatch &match : reference.globalMatch(paragraph))
            if (names.contains(match.captured(1)) && !tags.contains(match.captured(1)))
                tags << match.captured(1);
    return tags;
}

} // namespace

void LifeographFormat::read(const QByteArray &bytes, const QString &shownPath,
                            const std::function<void(ExchangeEntry &&)> &take, QStringList &skipped)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r')) // a copy that went through another system
            line.chop(1);
    // Past its header an encrypted diary is binary: the header is read first.
    qsizetype bodyStart = 0;
    headerChecked(lines, shownPath, bodyStart);
    requireUtf8(bytes, shownPath);
    const QList<Entry> entries = entriesOf(lines, bodyStart, shownPath);

    // Titles come from every entry, trashed, undated and chapter entries included, so a text may
    // tag with any of them.
    QSet<QString> names;
    for (const Entry &entry : entries)
        if (!entry.title().isEmpty())
            names.insert(entry.title());

    int chapters = 0, undated = 0, trashed = 0, notADay = 0;
    QMap<QDate, QList<const Entry *>> days;
    // Each entry counts in the first class it matches: trash, then undated, then chapter (Chapter
    // flag `+` or order 0), then an invalid day. A trashed chapter therefore counts only as
    // trashed.
    for (const Entry &entry : entries) {
        if (entry.flags.at(Trashed) == 'T')
            ++trashed;
        else if (entry.undated())
            ++undated;
        else if (entry.flags.at(Chapter) == '+' || entry.order() == 0)
            ++chapters;
        else if (!entry.day().isValid())
            ++notADay;
        else
            days[entry.day()] << &entry;
    }
    // Nothing is added to `skipped` when every entry was kept.
    if (chapters + undated + trashed + notADay > 0)
        skipped << AdminText::tr("skipped entries of %1: chapters %2, undated %3 (tags among them), in the trash "
                                 "%4, of no calendar day %5")
                       .arg(shownPath, QString::number(chapters), QString::number(undated), QString::number(trashed),
                            QString::number(notADay));

    // `QMap` walks the days in date order. Within a day the entries are sorted by their order
    // field, stably, so equal orders keep file order. Paragraphs join with a newline and the day's
    // entries with a blank line. Tags are gathered across the day without duplicates.
    for (auto day = days.begin(); day != days.end(); ++day) {
        std::stable_sort(day->begin(), day->end(),
                         [](const Entry *a, const Entry *b) { return a->order() < b->order(); });
        QStringList texts;
        QStringList tags;
        for (const Entry *entry : std::as_const(*day)) {
            texts << entry->paragraphs.join(u'\n');
            for (const QString &tag : tagsIn(entry->paragraphs, names))
                if (!tags.contains(tag))
                    tags << tag;
        }
        take({EntryDate(day.key()), TagLine::withTags(texts.join(QStringLiteral("\n\n")), tags)});
    }
}
