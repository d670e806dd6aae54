// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"
#include "store/diaryentries.h"
#include "store/textsearch.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <stop_token>

class TextMemory;

// An entry found for the main window: its day, its row and a line of its text.
struct FoundEntry
{
    QDate day;
    qint64 row = 0;
    QString excerpt;
};

// Finding entries for the main window. Each search reads on a connection of
// its own, so that it can run on a thread of its own while the window goes
// on, and looks only at the rows a window can load (a day at midnight):
// newest first, rows of one day latest first. `found` is called for each
// entry as it is met; the search ends early once `stop` is asked for. `key`
// opens sealed texts (borrowed for the search; nullptr for a diary kept in
// the clear); a text that does not open is passed by, as the go label tells
// it apart. `memory` (nullptr: none) answers for what it holds, newest first,
// and the file is read only for the rest. Throws StoreError.
namespace EntrySearch {

using Found = std::function<void(const FoundEntry &)>;

// Every entry a window can load, newest first, its text opened; with
// `onOrBefore`, only those of the days on or before it.
void forEachLoadable(const QString &path, const DataKey *key, std::stop_token stop,
                     const std::function<void(const DiaryEntry &)> &visit,
                     const std::optional<QDate> &onOrBefore = std::nullopt);

// The entries that hold every word of `search`, each with a line around its
// first match.
void findWords(const QString &path, const DataKey *key, const TextMemory *memory, const TextSearch &search,
               std::stop_token stop, const Found &found);

// The entries written on the month and day of `today` in earlier years, each
// with its opening line. On 28 February of a common year the entries of
// 29 February come too, which would otherwise never come up.
void onThisDay(const QString &path, const DataKey *key, const TextMemory *memory, const QDate &today,
               std::stop_token stop, const Found &found);

// The entries written on the lunar month and day of `today` in earlier lunar
// years (农历同一天), newest first, each with its opening line. Today in a
// leap month is matched by the regular month of its number; a 30th in a
// year whose month has 29 days has no day.
void onThisLunarDay(const QString &path, const DataKey *key, const TextMemory *memory, const QDate &today,
                    std::stop_token stop, const Found &found);

} // namespace EntrySearch
