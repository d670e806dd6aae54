// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "datakey.h"

#include <QString>

// The data keys this process has unlocked, one per diary file, from the right
// password until the end of the run. Only the store reads them: the record
// sources seal and open texts with the key of their diary.
namespace DiaryKeys {

// Keeps `key` for the diary at `path` (replacing an older one).
void remember(const QString &path, DataKey key);
// The diary's key, or nullptr while its password has not been given.
const DataKey *find(const QString &path);
void forget(const QString &path);
// Wipes every key; for the end of the program and for tests.
void forgetAll();

} // namespace DiaryKeys
