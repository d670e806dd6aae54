// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/exchangeentry.h"

#include <QList>

// The markdown export: one file, for each entry a heading with its date
// ("## 2026-12-13", or "## 2026-12-13T08:30:00" for a row with a time of
// day), a blank line, the text verbatim, a blank line.
namespace MarkdownFormat {

void append(QByteArray &out, const EntryDate &date, QByteArrayView text);

// True when the text holds a line that reads like a day heading between blank
// lines, so that reading the file back would split the entry there.
bool splitsEntry(QByteArrayView text);

// Throws ExchangeError naming the line that is not in the format.
QList<ExchangeEntry> read(QByteArrayView utf8);

} // namespace MarkdownFormat
