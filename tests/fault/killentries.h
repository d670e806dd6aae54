// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// The entries the kill -9 driver writes: each number gives one day and one
// text, so that the test can tell exactly what every printed entry must hold.
// Texts run from a few bytes to several pages, with line breaks and CJK.
namespace KillEntries {

inline QDate dayOf(int number)
{
    return QDate(1900, 1, 1).addDays(number);
}

inline QString textOf(int number)
{
    const int length = 1 + (number * 7919) % 24000;
    QString text = QStringLiteral("第%1篇\r\n").arg(number);
    while (text.size() < length)
        text += QStringLiteral("日记 %1 line\n").arg(number % 97);
    return text.left(length);
}

} // namespace KillEntries
