// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/secrettext.h"

#include <QString>
#include <optional>
#include <string>

// Reads a password from the terminal without echoing it, or one line from
// standard input when that is not a terminal. Empty optional at end of input.
// A password that is not valid UTF-8 is refused (std::runtime_error saying
// so): the windows type UTF-8, so it could never match there. The terminal
// gets its echo back on every way out, SIGINT, SIGTERM and SIGHUP included.
// The line is read from the descriptor itself, byte by byte, so that no
// stream buffer keeps a copy; the caller wipes what it gets (wipe below).
std::optional<std::string> readPassword(const std::string &prompt);
bool standardInputIsTerminal();

// Overwrites a typed password's bytes in place, where the compiler cannot
// drop the writes (a QString's: see store/secrettext.h).
void wipe(std::string &text);

// A typed password as text, wiped as it goes; the bytes it came from are
// wiped at once.
SecretText typedPassword(std::string &&typed);
