// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/exchangeentry.h"

#include <QStringList>
#include <functional>

// What `import` reads: a folder of day files, or a JSON or markdown file in
// the export's formats. Files of a folder whose names are no day, and names
// that are no regular file (links, folders, pipes), are listed, never guessed
// at or followed.
//
// The entries are handed to `take` one at a time: in date order for a
// folder, whose files are read one by one, in file order otherwise. No entry
// may be larger than MaxEntryBytes. Throws ExchangeError when the source
// cannot be read, changes while it is read, or is not in its format.
constexpr qint64 MaxEntryBytes = 16 * 1024 * 1024;

void readImportSource(const QString &path, const std::function<void(ExchangeEntry &&)> &take,
                      QStringList &skippedNames);

// Throws unless the entry's text fits MaxEntryBytes; `source` names where
// it came from.
void requireEntryLimit(const ExchangeEntry &entry, const QString &source);
