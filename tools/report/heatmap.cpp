#include "heatmap.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace Heatmap {

namespace {

constexpr int Cell = 11;
constexpr int Gap = 3;
constexpr int Margin = 12;

const QColor Empty(0xeb, 0xed, 0xf0);
const QColor Greens[] = {QColor(0x9b, 0xe9, 0xa8), QColor(0x40, 0xc4, 0x63), QColor(0x30, 0xa1, 0x4e),
                         QColor(0x21, 0x6e, 0x39)};

// The three lengths that part the written days of the year into four equal groups.
QList<qint64> quartiles(QList<qint64> lengths)
{
    if (lengths.isEmpty())
        return {0, 0, 0};
    std::sort(lengths.begin(), lengths.end());
    const qsizetype n = lengths.size();
    return {lengths[n / 4], lengths[n / 2], lengths[(3 * n) / 4]};
}

} // namespace

QByteArray drawPng(const QHash<QDate, qint64> &lengthPerDay, const QDate &today)
{
    const QDate firstMonday = today.addDays(1 - today.dayOfWeek()).addDays(-7 * (Weeks - 1));

    QList<qint64> written;
    for (QDate day = firstMonday; day <= today; day = day.addDays(1)) {
        if (lengthPerDay.contains(day))
            written << lengthPerDay.value(day);
    }
    const QList<qint64> bounds = quartiles(written);

    const int step = Cell + Gap;
    QImage image(2 * Margin + Weeks * step - Gap, 2 * Margin + 7 * step - Gap, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (QDate day = firstMonday; day <= today; day = day.addDays(1)) {
        const int week = static_cast<int>(firstMonday.daysTo(day) / 7);
        const int weekday = day.dayOfWeek() - 1;
        QColor colour = Empty;
        if (lengthPerDay.contains(day)) {
            const qint64 length = lengthPerDay.value(day);
            const int level = static_cast<int>(std::count_if(bounds.cbegin(), bounds.cend(),
                                                             [&](qint64 bound) { return length > bound; }));
            colour = Greens[level];
        }
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(Margin + week * step, Margin + weekday * step, Cell, Cell), 2, 2);
    }
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace Heatmap
