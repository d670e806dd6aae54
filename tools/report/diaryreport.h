// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class DataKey;
class Diary;

// What `verify` finds in a diary file, and what `backup` and `restore` ask of
// a copy before they trust it.
struct DiaryReport
{
    // Each makes the diary unusable as it is: damage, a missing table or
    // field, no password that the password window could accept.
    QStringList problems;
    // The diary works, but the keeper should know.
    QStringList warnings;

    QString integrity;      // "ok", or what SQLite's integrity check found
    QString password;       // how the password is kept
    qint64 entries = -1;    // -1: the diary table could not be read
    qint64 crowdedDays = 0; // days with more than one row
    qint64 timedRows = 0;   // rows whose date carries a time of day
    qint64 undatedRows = 0; // rows whose date is no day at all
    qint64 nullTexts = 0;
    bool sealed = false; // the texts are encrypted under a key envelope

    bool usable() const { return problems.isEmpty(); }
    // The report as lines for standard output.
    QStringList lines() const;
};

// The store's inspection of `diary` (DiaryCheck::inspect) in words. With
// `key`, every sealed text is opened as well.
DiaryReport inspectDiary(Diary &diary, const DataKey *key = nullptr);
