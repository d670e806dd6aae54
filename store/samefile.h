// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether the two paths reach one file (the same device and inode), by
// whatever names, links or folders; false when either is not there.
bool isSameFile(const QString &a, const QString &b);
