// SPDX-License-Identifier: GPL-3.0-or-later
// Leaks on purpose: the leak check must say so, naming this file.
#include "store/secrettext.h"

#include <cstdio>

int main()
{
    auto *dropped = new SecretText(QStringLiteral("left behind"));
    std::printf("allocated at %p and dropped\n", static_cast<void *>(dropped));
    dropped = nullptr;
    return 0;
}
