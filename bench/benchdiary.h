// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// The diaries the store benchmark reads and writes: one entry a day, each a
// few hundred characters of Chinese and Latin text, days counted from
// FirstDay so that every year keeps four digits.
namespace BenchDiary {

inline const QDate FirstDay(1753, 1, 1);
inline const QString Password = QStringLiteral("bench");

// The text of the entry written for day number `index`; the same for the same
// index in every run, and different enough from one day to the next.
QString entryText(qint64 index);

// Creates a diary at `path` (which must not exist) with `days` entries, in
// one transaction through one prepared statement; `sealed`: its texts are
// encrypted, as in a diary made today.
void create(const QString &path, qint64 days, bool sealed = false);

} // namespace BenchDiary
