// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// `mossvale-admin search WORDS...`: the date and an excerpt of every entry
// that holds all the words, newest first.
struct SearchOptions
{
    QString database;
    QStringList words;
};

int runSearch(const SearchOptions &options);

class AdminCli;
// `mossvale-admin search` on the command line.
void addSearchCommand(AdminCli &cli);
