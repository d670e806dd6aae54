// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/exchange/exchangeentry.h"

#include <QStringList>
#include <functional>

// RedNotebook's data folder: one YAML file per month, "2024-03.txt", mapping
// each day number to its text and its categories. A category with entries
// ("旅行: {长城: null}") becomes "#旅行:长城", a tag ("work: null") "#work".
// Its backup and conflict copies ("2024-03.old.txt") are listed as skipped.
namespace RedNotebookFormat {

void read(const QString &folder, const std::function<void(ExchangeEntry &&)> &take, QStringList &skipped);

} // namespace RedNotebookFormat
