// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/diaryentries.h"

#include <QString>
#include <functional>

// Reads every row of yz once, for a search that must be quick on a diary of
// many years: the table is split by row number over `parts` read-only
// connections, each read on a thread of its own. `visit(part, entry)` runs on
// that part's thread. `key` opens sealed texts (see DiaryEntries). Never
// creates or changes the file. Throws StoreError.
void scanRowsInParallel(const QString &path, int parts, const DataKey *key,
                        const std::function<void(int part, const DiaryEntry &entry)> &visit);
