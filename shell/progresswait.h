// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// What the progress window adds below its label: the windows wait for the work.
inline const QString InputWaitsNote = QStringLiteral("做完以前, 窗口不接受点击和按键.");

// Runs `work` on a thread of its own and returns once it has ended; what
// `work` throws is thrown here. Meanwhile the windows draw and their clocks
// tick, but take no click or key (see InputHold): when the work takes longer
// than about a second, or a click or key comes first, a progress window with
// `label` comes up and says so (it has no cancel button: the work is one
// change that either happens or not).
void runWithProgress(const QString &label, const std::function<void()> &work);
