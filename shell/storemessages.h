// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diarylocation.h"
#include "storeerror.h"

#include <QString>

// What the user reads about a store failure, in the program's own language:
// the cause, worked out once by StoreError, and what became of the user's
// work. The engine's own words come last, for whoever looks further.

// A window whose record sources cannot open while it loads: which file, what
// is wrong with it, and that it was left as it was.
QString loadFailureMessage(const QString &databasePath, const StoreError &error);

// No diary where it was looked for: names each place (one only for an
// installed program) and asks whether to create one at `path` (see
// NewDiary::offer).
QString missingDiaryMessage(const DiaryLocation::Places &places, const QString &path);
// A new diary was made at `path`.
QString createdMessage(const QString &path);

// Another copy of the program has the diary at `databasePath` open.
QString diaryAlreadyOpenMessage(const QString &databasePath);

// The diary opened, but only for reading.
QString readOnlyMessage(const QString &databasePath);

// The description of the run-time error message after a handler failed: why,
// and that the change was not saved while the typed text stays in the window.
QString handlerFailureMessage(const StoreError &error);
