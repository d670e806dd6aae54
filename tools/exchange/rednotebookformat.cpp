// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/rednotebookformat.h"

#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/progressline.h"
#include "tools/exchange/importsource.h"
#include "tools/exchange/sourcefiles.h"
#include "tools/exchange/tagline.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <yaml-cpp/yaml.h>

using namespace SourceFiles;

namespace {

// A month holds at most 31 entries of the largest size one entry may have.
constexpr qint64 MaxMonthBytes = 31 * MaxEntryBytes;

// A month file found in the folder: the first day of its month, used to sort the files, and the
// file's raw name bytes, used to open it with readTextAt.
struct MonthFile
{
    QDate month;
    QByteArray fileName;
};

// The first day of the month a name like "2024-03.txt" stands for. The anchored pattern refuses
// any longer name, such as "2024-03.old.txt", and a month such as 13 or 00 makes an invalid date,
// which is refused too.
std::optional<QDate> monthOfName(const QString &name)
{
    static const QRegularExpression monthName(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})\\.txt")));
    const QRegularExpressionMatch match = monthName.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate first(match.captured(1).toInt(), match.captured(2).toInt(), 1);
    return first.isValid() ? std::optional(first) : std::nullopt;
}

// A scalar's text; any other node, such as a map, a sequence or a null, gives an empty string.
QString text(const YAML::Node &node)
{
    return node.IsScalar() ? QString::fromStdString(node.Scalar()) : QString();
}

// The day's categories in the file's order: a tag alone, or one line per
// entry of a category. Older versions kept tags as entries of a category
// "Tags", which RedNotebook itself now reads as tags.
QStringList tagsOf(const YAML::Node &day)
{
    QStringList tags;
    for (const auto &field : day) {
        const QString category = text(field.first);
        if (category == QLatin1String("text"))
            continue;
        // A category named "tags", in any case, gives bare tags: "#work" rather than "#tags:work".
        const bool oldTags = category.compare(QLatin1String("tags"), Qt::CaseInsensitive) == 0;
        const QString prefix = oldTags ? QString() : category + u':';
        if (field.second.IsMap()) {
            for (const auto &entry : field.second)
                tags << prefix + text(entry.first);
        } else if (field.second.IsSequence()) {
            for (const auto &entry : field.second)
                tags << prefix + text(entry);
        } else {
            // A category with no entries ("work: null") is a tag by itself, without a prefix.
            tags << category;
        }
    }
    return tags;
}

// The days of one month file, in day order.
QMap<int, QByteArray> readMonth(const QByteArray &bytes, const QDate &month, const QString &shownPath,
                                QStringList &skipped)
{
    QMap<int, QByteArray> days;
    YAML::Node root;
    try {
        root = YAML::Load(bytes.toStdString());
    } catch (const YAML::Exception &error) {
        throw ExchangeError(AdminText::tr("%1 is no RedNotebook month: %2 (line %3)")
                                .arg(AdminIo::printable(shownPath), QString::fromStdString(error.msg),
                                     QString::number(error.mark.line + 1)));
    }
    if (root.IsNull())
        return days; // an empty month
    if (!root.IsMap())
        throw ExchangeError(
            AdminText::tr("%1 is no RedNotebook month: it maps no days").arg(AdminIo::printable(shownPath)));
    for (const auto &field : root) {
        bool isNumber = false;
        const int dayNumber = text(field.first).toInt(&isNumber);
        // Day numbers are YAML keys read as text. "31" in a 30-day month, or "x", makes no valid
        // date, so that day is listed as skipped and the rest of the month is still read.
        const QDate day = isNumber ? QDate(month.year(), month.month(), dayNumber) : QDate();
        if (!day.isValid() || day.month() != month.month()) {
            skipped << AdminText::tr("skipped day \"%1\" of %2: no day of that month")
                           .arg(AdminIo::printable(text(field.first)), AdminIo::printable(shownPath));
            continue;
        }
        // A day has to be a map of fields or empty. A plain value such as "5: hello" throws for
        // the whole month.
        if (!field.second.IsMap() && !field.second.IsNull())
            throw ExchangeError(AdminText::tr("%1 is no RedNotebook month: day %2 holds no text")
                                    .arg(AdminIo::printable(shownPath), QString::number(dayNumber)));
        const QString dayText = field.second.IsMap() ? text(field.second["text"]) : QString();
        const QStringList tags = field.second.IsMap() ? tagsOf(field.second) : QStringList();
        if (dayText.isEmpty() && tags.isEmpty())
            continue; // RedNotebook keeps a day it showed; nothing was written on it
        // "1" and "01" both give day 1; if both appear, QMap::insert keeps only the later one.
        days.insert(dayNumber, TagLine::withTags(dayText, tags));
    }
    return days;
}

} // namespace

void RedNotebookFormat::read(const QString &folderPath, const std::function<void(ExchangeEntry &&)> &take,
                             QStringList &skipped)
{
    // The folder is opened once, and each month file is read relative to this descriptor, so
    // readTextAt's refusal of links applies to every file.
    const Descriptor folder = openFolder(folderPath);
    QList<MonthFile> months;
    for (const QByteArray &name : namesIn(folderPath)) {
        if (const std::optional<QDate> month = monthOfName(QFile::decodeName(name)))
            months.append({*month, name});
        else
            skipped << AdminText::tr("skipped %1: not a month file of RedNotebook (2024-03.txt)")
                           .arg(AdminIo::printable(QFile::decodeName(name)));
    }
    if (months.isEmpty())
        throw ExchangeError(
            AdminText::tr("%1 holds no month file of RedNotebook (2024-03.txt)").arg(AdminIo::printable(folderPath)));
    // Sorting the files by month, together with the QMap's day order inside each month, hands the
    // entries to `take` in date order.
    std::sort(months.begin(), months.end(), [](const MonthFile &a, const MonthFile &b) { return a.month < b.month; });
    // Only the names skipped so far are sorted, so they come in name order rather than the
    // folder's order. Skips added while reading follow them, in month order.
    skipped.sort();

    ProgressLine progress(AdminText::tr("reading"), months.size());
    qsizetype done = 0;
    for (const MonthFile &file : std::as_const(months)) {
        progress.advance(done++);
        const QString shownPath = folderPath + u'/' + QFile::decodeName(file.fileName);
        // A file over the limit throws and stops the import. A link or any file that is not
        // regular gives no bytes and is only listed as skipped.
        const std::optional<QByteArray> bytes = readTextAt(folder.get(), file.fileName, MaxMonthBytes, shownPath);
        if (!bytes) {
            skipped << AdminText::tr("skipped %1: no regular file").arg(AdminIo::printable(shownPath));
            continue;
        }
        const QMap<int, QByteArray> days = readMonth(*bytes, file.month, shownPath, skipped);
        for (auto day = days.cbegin(); day != days.cend(); ++day)
            take({EntryDate(QDate(file.month.year(), file.month.month(), day.key())), day.value()});
    }
}
