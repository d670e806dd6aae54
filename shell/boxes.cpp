// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes.h"

#include "qtboxes.h"

static Boxes *replacementBoxes = nullptr;

Boxes &boxes()
{
    static QtBoxes real;
    return replacementBoxes ? *replacementBoxes : real;
}

void setBoxes(Boxes *replacement)
{
    replacementBoxes = replacement;
}
