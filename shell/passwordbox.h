// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/secrettext.h"

class QLineEdit;

// Takes the password a box holds: the caller gets a copy of its own, to wipe
// after use (SecretText), and the box's text is overwritten where it lies and
// emptied, its undo steps dropped, so that the box keeps nothing once the
// password is read.
QString takePassword(QLineEdit *box);

// Overwrites the box's text where it lies and empties it, its undo steps
// dropped: for a password whose work is done.
void emptyPasswordBox(QLineEdit *box);
