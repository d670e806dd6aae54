// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/exchangeentry.h"

#include <QStringList>
#include <functional>

// Almanah's diary.db, opened read-only: a row per day in `entries`, its text
// an XML document of Almanah's rich text (bold, italic, underline, links),
// its tags in `entry_tag`, the text turned into what the user saw
// (AlmanahText). A diary Almanah encrypted with GPG is refused
// with the way to decrypt it.
namespace AlmanahFormat {

void read(const QString &path, const std::function<void(ExchangeEntry &&)> &take, QStringList &skipped);

} // namespace AlmanahFormat
