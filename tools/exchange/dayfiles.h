// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/entrydate.h"

#include <QString>
#include <optional>

// The text export's folder: one file per day, "2026-12-13.txt", holding the
// text verbatim; "2026-12-13T08:30:00.txt" for a row with a time of day;
// "2026-12-13.2.txt" for a second row of the same date. Import reads `.md`
// files of the same names as well.
namespace DayFiles {

QString name(const EntryDate &date, int occurrence);

struct Name
{
    EntryDate date;
    int occurrence;
};
// Empty for any other name: such files are never guessed at.
std::optional<Name> parse(const QString &fileName);

} // namespace DayFiles
