// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "shell/storemessages.h"

#include <QString>

// Runs a window's Form_Load. A store failure is told with loadFailureMessage,
// any other failure as in a handler. Returns false when loading failed.
template<typename Load> bool runLoad(const QString &databasePath, Load &&load)
{
    bool storeFailed = false;
    const bool ran = runHandler(Activity::Opening, [&] {
        try {
            load();
        } catch (const StoreError &error) {
            storeFailed = true;
            MsgBox(loadFailureMessage(databasePath, error));
        }
    });
    return ran && !storeFailed;
}
