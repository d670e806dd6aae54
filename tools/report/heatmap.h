// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QLocale>

// The last year of a diary as a calendar grid, like a contribution chart:
// a column per week (Monday at the top), a square per day, empty days grey
// and written days in four greens by how much was written.
namespace Heatmap {

constexpr int Weeks = 53;

// The PNG picture of the 53 weeks that end with the week of `today`, its
// month names and weekday initials in the language of `labels`.
QByteArray drawPng(const QHash<QDate, qint64> &lengthPerDay, const QDate &today, const QLocale &labels = QLocale::c());

} // namespace Heatmap
