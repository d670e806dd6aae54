// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/secrettext.h"

class QLineEdit;

// Makes a line box one for a password: masked, at most
// Password::MaxTypedLength characters, and out of the input method's reach.
// An input method would turn "mima2026" into Chinese characters that the
// user never meant, and the diary would then open for nobody; the box also
// tells the input method and the desktop that what it holds is secret.
// Every box that takes a password goes through here; call it after any
// change of echo mode, which gives the input method back.
void makePasswordBox(QLineEdit *box);

// Takes the password a box holds: the caller gets a copy of its own, to wipe
// after use (SecretText), and the box's text is overwritten where it lies and
// emptied, its undo steps dropped, so that the box keeps nothing once the
// password is read.
QString takePassword(QLineEdit *box);

// Overwrites the box's text where it lies and empties it, its undo steps
// dropped: for a password whose work is done.
void emptyPasswordBox(QLineEdit *box);
