// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/exchangeentry.h"

#include <QStringList>
#include <functional>

// Diaries of other programs that `import --from` reads. Each keeps a page
// per calendar day; their tags and categories go on a last line of the day's
// text (TagLine). Markup typed as text stays as it was typed.
enum class OtherDiary { RedNotebook, Almanah, Lifeograph };

// Hands the entries of the diary at `path` to `take`, in date order, one per
// day. `skipped` gets a line for each thing left out and why. Throws
// ExchangeError when the diary cannot be read or is not in its format.
void readOtherDiary(OtherDiary format, const QString &path, const std::function<void(ExchangeEntry &&)> &take,
                    QStringList &skipped);
