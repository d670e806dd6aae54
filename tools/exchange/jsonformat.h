// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/exchangeentry.h"

#include <QList>

// The JSON export: {"entries": [{"date": "2026-12-13", "text": "..."}]},
// UTF-8, one entry to a line, a Null text as null.
namespace JsonFormat {

QByteArray begin();
void append(QByteArray &out, const EntryDate &date, const std::optional<QByteArrayView> &text, bool first);
QByteArray end();

// Reads any JSON document of that shape: other members are passed over.
// Throws ExchangeError naming the byte or the entry that is wrong.
QList<ExchangeEntry> read(QByteArrayView utf8);

} // namespace JsonFormat
