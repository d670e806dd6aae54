// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/diaryfile.h"
#include "store/diarylock.h"
#include "store/storeerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// How every subcommand talks to its caller: results go to standard output,
// messages and failures to standard error, and the exit status says which.
namespace AdminIo {

constexpr int Success = 0;
constexpr int Failure = 1;

// A line on standard error.
void message(const QString &text);
// "mossvale-admin: <text>" on standard error; returns Failure.
int fail(const QString &text);
// Result bytes on standard output, as they are.
void result(QByteArrayView bytes);
void resultLine(const QString &line);

bool standardErrorIsTerminal();

// Takes the lock that keeps diary windows off the diary while a command
// replaces or rewrites it; a lock another computer left (a home folder shared
// between machines) is taken over, and said: the diary may be open there.
DiaryLock::State takeWindowLock(DiaryLock &lock);

// Says which journals of an interrupted change were moved aside, and where.
void movedAside(const QList<DiaryFile::MovedAside> &moved);

// A name as it may be shown on a terminal: control characters (C0, DEL, C1)
// and line or paragraph separators become \xNN or \u{NNNN}, a backslash \\.
QString printable(const QString &name);

// "1 row", "2 rows".
QString counted(qint64 count, const QString &singular, const QString &plural);

// Warns on standard error that the entries of `days` were left out: stored
// in the clear in a diary whose texts are all encrypted, they are not the
// program's (see DiaryFormat::everyTextSealed). Nothing for no days.
void leftOutPlanted(const QStringList &days);

// A store failure as one line: its engine's kind and number, its words.
QString describe(const StoreError &error);

// Runs a subcommand; a StoreError or other failure it throws becomes a
// message and the Failure status instead of an abort.
int guarded(const std::function<int()> &command);

} // namespace AdminIo
