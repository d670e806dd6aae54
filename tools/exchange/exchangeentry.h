// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/entrydate.h"
#include "tools/common/admintext.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// An entry on its way out of a diary or into one: its date and its text as
// UTF-8, empty for a Null text.
struct ExchangeEntry
{
    EntryDate date;
    std::optional<QByteArray> text;
};

// A source that is not in the format it claims; the text says where.
class ExchangeError : public std::runtime_error
{
public:
    explicit ExchangeError(const QString &text) : std::runtime_error(text.toStdString()) { }
};

// Refuses bytes that are no UTF-8; `where` names the source.
inline void requireUtf8(QByteArrayView bytes, const QString &where)
{
    if (!bytes.isValidUtf8())
        throw ExchangeError(AdminText::tr("%1 is not UTF-8 text").arg(where));
}
