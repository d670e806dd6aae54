// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/diarybook.h"

#include "store/diaryentries.h"
#include "store/lunardate.h"

#include <QBuffer>
#include <QFont>
#include <QLocale>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <langinfo.h>

namespace DiaryBook {

namespace {

// Debian's fonts-wqy-microhei first (the package depends on it), then other
// Chinese faces commonly installed.
const QStringList BookFaces{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                            QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")};

QString dayText(const QDate &day)
{
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

QString weekday(const QDate &day)
{
    return QLocale(QLocale::Chinese, QLocale::China).dayName(day.dayOfWeek());
}

QDate firstDay(const Book &book)
{
    if (book.from.isValid() || book.days.isEmpty())
        return book.from;
    return book.days.constFirst().day;
}

QDate lastDay(const Book &book)
{
    if (book.to.isValid() || book.days.isEmpty())
        return book.to;
    return book.days.constLast().day;
}

QString range(const Book &book)
{
    const QDate first = firstDay(book), last = lastDay(book);
    if (!first.isValid() && !last.isValid())
        return QStringLiteral("还没有日记");
    return (first.isValid() ? dayText(first) : QString()) + QStringLiteral(" 至 ")
        + (last.isValid() ? dayText(last) : QString());
}

QString paragraphs(const QString &text)
{
    // Each line of the entry a line of the page, blank ones kept.
    return text.toHtmlEscaped()
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QStringLiteral("<br/>"));
}

// The body, the same for the PDF and the HTML page. Qt's layout knows
// page-break-before on headings and paragraphs.
QString body(const Book &book)
{
    QString html;
    html += QStringLiteral("<h1 class=\"title\">%1</h1><p class=\"range\">%2</p>")
                .arg(Name.toHtmlEscaped(), range(book).toHtmlEscaped());
    int shownMonth = 0;
    for (const Day &day : book.days) {
        const int month = day.day.year() * 12 + day.day.month();
        if (month != shownMonth) {
            shownMonth = month;
            html += QStringLiteral("<h2 class=\"month\" style=\"page-break-before: always\">%1年%2月</h2>")
                        .arg(day.day.year())
                        .arg(day.day.month());
        }
        html += QStringLiteral(
                    "<h3 class=\"day\">%1 %2<br/><span class=\"lunar\">%3</span></h3><p class=\"text\">%4</p>")
                    .arg(dayText(day.day), weekday(day.day), lunarText(day.day).toHtmlEscaped(), paragraphs(day.text));
    }
    return html;
}

const char *const Style = R"(
h1.title { font-size: 28pt; text-align: center; margin-top: 200px; }
p.range { font-size: 14pt; text-align: center; }
h2.month { font-size: 18pt; }
h3.day { font-size: 12pt; margin-top: 18px; }
span.lunar { font-size: 10pt; font-weight: normal; color: #555555; }
p.text { font-size: 11pt; }
)";

// Qt's writer names itself as the producer and stamps the time: blanked
// here, byte for byte with spaces, so that every offset in the file holds
// and the information dictionary keeps the title alone.
void keepTitleAlone(QByteArray &pdf)
{
    const qsizetype end = pdf.indexOf("endobj");
    for (const char *key : {"/Creator ", "/Producer ", "/CreationDate "}) {
        const qsizetype at = pdf.indexOf(key);
        if (at < 0 || at > end)
            continue;
        const qsizetype lineEnd = pdf.indexOf('\n', at);
        if (lineEnd > end || lineEnd < 0)
            continue;
        pdf.replace(at, lineEnd - at, QByteArray(lineEnd - at, ' '));
    }
}

} // namespace

bool inRange(const QDate &day, const QDate &from, const QDate &to)
{
    return (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
}

QList<Day> readDays(Diary &diary, const DataKey *key, const QDate &from, const QDate &to)
{
    QList<Day> days;
    DiaryEntries::forEach(
        diary,
        [&](const DiaryEntry &entry) {
            if (!entry.date || entry.date->hasTimeOfDay() || entry.textIsPlanted || entry.text.isEmpty()
                || !inRange(entry.date->day(), from, to))
                return;
            days.append({entry.date->day(), entry.decodedText()});
        },
        key);
    return days;
}

QString title(const Book &book)
{
    return Name + u' ' + range(book);
}

QPageSize pageSizeForPaperWidth(int widthMm)
{
    // Letter is 216 mm wide (8.5 inches); every other locale prints on A4.
    return QPageSize(widthMm == 216 ? QPageSize::Letter : QPageSize::A4);
}

QPageSize localePageSize()
{
    // glibc's LC_PAPER, which QCoreApplication has set from the environment.
    const auto width = reinterpret_cast<intptr_t>(nl_langinfo(_NL_PAPER_WIDTH));
    return pageSizeForPaperWidth(static_cast<int>(width));
}

QByteArray html(const Book &book, const QPageSize &pageSize)
{
    const QString page = pageSize.id() == QPageSize::Letter ? QStringLiteral("letter") : QStringLiteral("A4");
    const QString faces = u'"' + BookFaces.join(QStringLiteral("\", \"")) + QStringLiteral("\", sans-serif");
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>@page { size: %2; margin: 20mm; } body { font-family: %3; }"
                          " p.text { white-space: pre-wrap; } %4</style></head><body>%5</body></html>\n")
        .arg(title(book).toHtmlEscaped(), page, faces, QString::fromLatin1(Style), body(book))
        .toUtf8();
}

QByteArray pdf(const Book &book, const QPageSize &pageSize)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(title(book));
        writer.setCreator(QString());
        QTextDocument document;
        QFont font;
        font.setFamilies(BookFaces);
        font.setPointSize(11);
        document.setDefaultFont(font);
        document.setDefaultStyleSheet(QString::fromLatin1(Style));
        document.setHtml(QStringLiteral("<html><body>%1</body></html>").arg(body(book)));
        // Printed without a page size of its own, the document is laid out
        // on the writer's pages, each numbered at its foot.
        document.print(&writer);
    }
    QByteArray bytes = buffer.data();
    keepTitleAlone(bytes);
    return bytes;
}

} // namespace DiaryBook
