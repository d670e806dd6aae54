// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/boxes.h"

#include "shell/qtboxes.h"

static Boxes *replacementBoxes = nullptr;

Boxes &boxes()
{
    // Built on the first call, whether or not a replacement is in force.
    static QtBoxes real;
    return replacementBoxes ? *replacementBoxes : real;
}

void setBoxes(Boxes *replacement)
{
    replacementBoxes = replacement;
}
