// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>
#include <QString>
#include <functional>
#include <string>

// The command line every subcommand registers itself on: one `--db` option,
// defined here once with its one default, and one exit status that the
// subcommand's run sets through AdminIo::guarded.
class AdminCli
{
public:
    // Also puts CLI11's own words (Usage, Options, the --help flag) in the
    // user's language: made after AdminText::install, before any subcommand.
    explicit AdminCli(CLI::App &app);

    // A subcommand that takes `--db`.
    CLI::App *addCommand(const std::string &name, const std::string &description);
    // The diary to work on: --db, else the diary the mossvale program beside
    // this tool opens (DiaryLocation's rule, installed or portable), said on
    // standard error when it is the one last opened in the window.
    QString database() const;
    // Runs `command` as the chosen subcommand: its status, or a failure message.
    void run(const std::function<int()> &command);

    int status() const { return m_status; }

private:
    CLI::App &m_app;
    std::string m_database;
    int m_status = 0;
};
