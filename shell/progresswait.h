// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// Runs `work` on a thread of its own while the program waits for it and
// takes no input. When it takes longer than about a second, a progress
// window with `label` comes up (it has no cancel button: the work is one
// change that either happens or not). What `work` throws is thrown here.
void runWithProgress(const QString &label, const std::function<void()> &work);
