// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/passwordprompt.h"

#include "tools/common/admintext.h"

#include <QByteArrayView>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <stdexcept>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler needs, set before it is installed.
termios g_saved{};

void restoreAndRaise(int signal)
{
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    std::signal(signal, SIG_DFL);
    ::raise(signal); // dies of the signal as it would have, echo back on
}

// Echo off for as long as it lives; the signals that end the program put it
// back first.
class HiddenInput
{
public:
    HiddenInput()
    {
        if (::tcgetattr(STDIN_FILENO, &g_saved) != 0)
            throw std::runtime_error(
                AdminText::tr("cannot read the terminal's settings; no password was read").toStdString());
        struct sigaction action
        { };
        action.sa_handler = restoreAndRaise;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &action, &m_previous[i]);
        termios hidden = g_saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) != 0) {
            restoreSignals();
            throw std::runtime_error(
                AdminText::tr("cannot turn the terminal's echo off; no password was read").toStdString());
        }
    }
    ~HiddenInput()
    {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        restoreSignals();
    }
    HiddenInput(const HiddenInput &) = delete;
    HiddenInput &operator=(const HiddenInput &) = delete;

private:
    void restoreSignals()
    {
        for (size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &m_previous[i], nullptr);
    }
    struct sigaction m_previous[std::size(Signals)]{};
};

std::optional<std::string> checked(std::optional<std::string> line)
{
    if (line && !QByteArrayView(*line).isValidUtf8()) {
        wipe(*line);
        throw std::runtime_error(
            AdminText::tr("the password is not valid UTF-8 text, so the diary window could never "
                          "take it; type it in a UTF-8 terminal (or give it as UTF-8 on standard input)")
                .toStdString());
    }
    return line;
}

// One line from standard input, without its end; nothing at the end of input
// before any character. A string that must grow leaves its old buffer wiped.
std::optional<std::string> readLine()
{
    std::string line;
    line.reserve(4096);
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (line.empty()) {
                c = 0;
                return std::nullopt;
            }
            break;
        }
        if (c == '\n')
            break;
        if (line.size() == line.capacity()) {
            std::string larger;
            larger.reserve(line.capacity() * 2);
            larger = line;
            wipe(line);
            line.swap(larger);
        }
        line.push_back(c);
    }
    c = 0;
    return line;
}

} // namespace

void wipe(std::string &text)
{
    ::explicit_bzero(text.data(), text.capacity());
    text.clear();
}

SecretText typedPassword(std::string &&typed)
{
    SecretText text(QString::fromStdString(typed));
    wipe(typed);
    return text;
}

bool standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> readPassword(const std::string &prompt)
{
    if (!standardInputIsTerminal()) {
        std::optional<std::string> line = readLine();
        if (line && !line->empty() && line->back() == '\r')
            line->pop_back();
        return checked(std::move(line));
    }

    std::optional<std::string> line;
    {
        const HiddenInput hidden; // before the prompt, so that nothing typed after it shows
        std::cerr << prompt << std::flush;
        line = readLine();
    }
    std::cerr << '\n';
    return checked(std::move(line));
}
