#pragma once

#include <optional>
#include <string>

// Reads a password from the terminal without echoing it, or one line from
// standard input when that is not a terminal. Empty optional at end of input.
std::optional<std::string> readPassword(const std::string &prompt);
bool standardInputIsTerminal();
