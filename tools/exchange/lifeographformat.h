// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/exchangeentry.h"

#include <QStringList>
#include <functional>

// An unencrypted Lifeograph 2 diary ("LIFEOGRAPHDB", "V 2000", "E n"): a
// record per entry, its date packed into a number and its text one "Ep" line
// per paragraph, the first of them its title. Several entries of one day are
// joined in their order with a blank line. Chapters, undated entries (tags
// among them) and entries in the trash are left out and counted. A tag is
// written in the text as ":name:", naming another entry; it stays there and
// goes on the day's last line as well.
namespace LifeographFormat {

// Reads the diary's `bytes`; `shownPath` names it in messages.
void read(const QByteArray &bytes, const QString &shownPath, const std::function<void(ExchangeEntry &&)> &take,
          QStringList &skipped);

} // namespace LifeographFormat
