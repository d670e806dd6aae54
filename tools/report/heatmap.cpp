// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/report/heatmap.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace Heatmap {

namespace {

constexpr int Cell = 11;
constexpr int Gap = 3;
constexpr int Margin = 12;
constexpr int DayLabels = 14;   // the weekday initials' column, left of the grid
constexpr int MonthLabels = 14; // the month names' row, above the grid

const QColor Empty(0xeb, 0xed, 0xf0);
const QColor Greens[]
    = {QColor(0x9b, 0xe9, 0xa8), QColor(0x40, 0xc4, 0x63), QColor(0x30, 0xa1, 0x4e), QColor(0x21, 0x6e, 0x39)};

// The three lengths that part the written days of the year into four equal groups.
QList<qint64> quartiles(QList<qint64> lengths)
{
    if (lengths.isEmpty())
        return {0, 0, 0};
    std::sort(lengths.begin(), lengths.end());
    const qsizetype n = lengths.size();
    return {lengths[n / 4], lengths[n / 2], lengths[(3 * n) / 4]};
}

// A weekday's one-letter name: the locale's narrow name, except for English
// and the C locale, whose narrow names are digits or ambiguous letters.
QString weekdayInitial(const QLocale &labels, int weekday)
{
    static const char *const Initials[] = {"M", "T", "W", "T", "F", "S", "S"};
    if (labels.language() == QLocale::C || labels.language() == QLocale::English)
        return QString::fromLatin1(Initials[weekday - 1]);
    return labels.dayName(weekday, QLocale::NarrowFormat);
}

} // namespace

QByteArray drawPng(const QHash<QDate, qint64> &lengthPerDay, const QDate &today, const QLocale &labels)
{
    const QDate firstMonday = today.addDays(1 - today.dayOfWeek()).addDays(-7 * (Weeks - 1));

    QList<qint64> written;
    for (QDate day = firstMonday; day <= today; day = day.addDays(1)) {
        if (lengthPerDay.contains(day))
            written << lengthPerDay.value(day);
    }
    const QList<qint64> bounds = quartiles(written);

    const int step = Cell + Gap;
    const int left = Margin + DayLabels;
    const int top = Margin + MonthLabels;
    QImage image(left + Weeks * step - Gap + Margin, top + 7 * step - Gap + Margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Labels: the weekday initials down the left, each month's short name
    // above the week that holds its first day.
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(QColor(0x57, 0x60, 0x6a));
    for (int weekday = 0; weekday < 7; ++weekday)
        painter.drawText(QRectF(Margin, top + weekday * step, DayLabels - 3, Cell), Qt::AlignLeft | Qt::AlignVCenter,
                         weekdayInitial(labels, weekday + 1));
    for (int week = 0; week < Weeks; ++week) {
        const QDate monday = firstMonday.addDays(7 * week);
        const QDate sunday = monday.addDays(6);
        const QDate first(sunday.year(), sunday.month(), 1);
        if (first >= monday && first <= sunday && first <= today)
            painter.drawText(QRectF(left + week * step, Margin, 4 * step, MonthLabels - 2),
                             Qt::AlignLeft | Qt::AlignBottom, labels.monthName(first.month(), QLocale::ShortFormat));
    }
    painter.setPen(Qt::NoPen);
    for (QDate day = firstMonday; day <= today; day = day.addDays(1)) {
        const int week = static_cast<int>(firstMonday.daysTo(day) / 7);
        const int weekday = day.dayOfWeek() - 1;
        QColor colour = Empty;
        if (lengthPerDay.contains(day)) {
            const qint64 length = lengthPerDay.value(day);
            const int level = static_cast<int>(
                std::count_if(bounds.cbegin(), bounds.cend(), [&](qint64 bound) { return length > bound; }));
            colour = Greens[level];
        }
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(left + week * step, top + weekday * step, Cell, Cell), 2, 2);
    }
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace Heatmap
