#pragma once

#include "boxes.h"
#include "diarylocation.h"
#include "failurepolicy.h"
#include "storeerror.h"

#include <QString>

// A window whose record sources cannot open while it loads tells the user so
// in the program's own words: which file, what is wrong with it, and that it
// was left as it was. The engine's words follow for whoever looks further.
QString loadFailureMessage(const QString &databasePath, const StoreError &error);

// No diary at either place: names both and asks whether to create one at
// `path` (see NewDiary::offer).
QString missingDiaryMessage(const DiaryLocation::Places &places, const QString &path);
// A new diary was made at `path`.
QString createdMessage(const QString &path);

// The diary opened, but only for reading.
QString readOnlyMessage(const QString &databasePath);

// Runs a window's Form_Load. A store failure is told with loadFailureMessage,
// any other failure as in a handler. Returns false when loading failed.
template<typename Load>
bool runLoad(const QString &databasePath, Load &&load)
{
    bool storeFailed = false;
    const bool ran = runHandler([&] {
        try {
            load();
        } catch (const StoreError &error) {
            storeFailed = true;
            MsgBox(loadFailureMessage(databasePath, error));
        }
    });
    return ran && !storeFailed;
}
