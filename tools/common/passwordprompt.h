// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// Reads a password from the terminal without echoing it, or one line from
// standard input when that is not a terminal. Empty optional at end of input.
// A password that is not valid UTF-8 is refused (std::runtime_error saying
// so): the windows type UTF-8, so it could never match there. The terminal
// gets its echo back on every way out, SIGINT, SIGTERM and SIGHUP included.
std::optional<std::string> readPassword(const std::string &prompt);
bool standardInputIsTerminal();
