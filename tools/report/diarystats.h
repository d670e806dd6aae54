// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QMap>
#include <optional>

class DataKey;
class Diary;

// How long a text is, the way a reader of both scripts counts: Chinese (and
// Japanese) characters one by one, other text in words.
struct TextLength
{
    qint64 characters = 0;
    qint64 words = 0;
    qint64 total() const { return characters + words; }
    TextLength &operator+=(const TextLength &other)
    {
        characters += other.characters;
        words += other.words;
        return *this;
    }
};

// `utf8` as stored; a byte that is no UTF-8 counts as a blank.
TextLength measureText(QByteArrayView utf8);

// A run of consecutive days that each have an entry.
struct DayRun
{
    int days = 0;
    QDate first;
    QDate last;
};

struct DiaryStats
{
    qint64 entries = 0;
    qint64 undatedRows = 0; // rows whose date is no day; left out of the rest
    std::optional<QDate> firstDay;
    std::optional<QDate> lastDay;
    DayRun longestRun;
    DayRun currentRun; // ends today, or yesterday while today is still unwritten
    QMap<int, qint64> entriesPerYear;
    TextLength length;
    QHash<QDate, qint64> lengthPerDay; // for the heatmap
};

// `key` opens the texts of a sealed diary.
DiaryStats computeStats(Diary &diary, const QDate &today, const DataKey *key = nullptr);
