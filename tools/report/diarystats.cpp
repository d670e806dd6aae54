// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/report/diarystats.h"

#include "store/diaryentries.h"

#include <QChar>

namespace {

bool countsOneByOne(char32_t c)
{
    // Code points from 0x4E00 to 0x9FFF count one by one without a script lookup, and those below
    // 0x2E80 never do. Only the rest ask QChar for their script.
    if (c >= 0x4E00 && c <= 0x9FFF) // the common Chinese characters
        return true;
    if (c < 0x2E80)
        return false;
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

bool isWordPart(char32_t c)
{
    // In ASCII only letters and digits are word parts, so punctuation, underscores and blanks end
    // a word. Beyond ASCII, marks count too, so a letter with combining accents stays within one
    // word.
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

bool isApostrophe(char32_t c)
{
    return c == u'\'' || c == u'’';
}

// The code point at `at`, and how many bytes it takes; U+FFFD for a byte
// that starts no UTF-8 sequence.
char32_t decodeAt(QByteArrayView utf8, qsizetype at, int &length)
{
    const auto lead = static_cast<unsigned char>(utf8[at]);
    int extra = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        extra = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        extra = 2;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        extra = 3;
        code = lead & 0x07;
    } else {
        // Continuation bytes, 0xC0, 0xC1 and 0xF5 and up are no lead byte, so the caller moves on
        // by a single byte.
        length = 1;
        return 0xFFFD;
    }
    // A sequence cut short by the end of the text, or one holding a byte that is no continuation,
    // also gives U+FFFD with length 1. The next byte is then read as a fresh lead.
    if (at + extra >= utf8.size()) {
        length = 1;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(utf8[at + i]);
        if ((next & 0xC0) != 0x80) {
            length = 1;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    length = extra + 1;
    return code;
}

} // namespace

TextLength measureText(QByteArrayView utf8)
{
    TextLength length;
    bool inWord = false;
    int bytes = 1;
    // decodeAt sets bytes to at least 1 on every step, so the loop always advances. Example:
    // "don't 日记" gives one word and two characters, a total of 3.
    for (qsizetype at = 0; at < utf8.size(); at += bytes) {
        const char32_t c = decodeAt(utf8, at, bytes);
        if (countsOneByOne(c)) {
            ++length.characters;
            inWord = false;
        } else if (isWordPart(c)) {
            if (!inWord)
                ++length.words;
            inWord = true;
        } else if (!(inWord && isApostrophe(c))) { // "don't" is one word
            inWord = false;
        }
    }
    return length;
}

DiaryStats computeStats(Diary &diary, const QDate &today, const DataKey *key)
{
    DiaryStats stats;
    QDate runStart;
    QDate previous;
    auto closeRun = [&] {
        if (!previous.isValid())
            return;
        // A run from 3 May to 5 May has daysTo 2, so days is 3. Only a strictly longer run
        // replaces the stored one, so of two equal runs the one closed first is kept.
        const int days = static_cast<int>(runStart.daysTo(previous)) + 1;
        if (days > stats.longestRun.days)
            stats.longestRun = {days, runStart, previous};
    };

    DiaryEntries::forEach(
        diary,
        [&](const DiaryEntry &entry) {
            ++stats.entries;
            if (!entry.date) {
                ++stats.undatedRows;
                return;
            }
            const QDate day = entry.date->day();
            const TextLength length = measureText(entry.text);
            stats.length += length;
            // The key is created even when the text measures 0, so a day with an empty entry still
            // counts as written for the current run.
            stats.lengthPerDay[day] += length.total();
            ++stats.entriesPerYear[day.year()];
            if (!stats.firstDay)
                stats.firstDay = day;
            stats.lastDay = day;

            // Runs follow the order in which forEach gives the entries. A second row for the same
            // day changes nothing, and any day that is not previous plus one closes the run and
            // starts a new one.
            if (day == previous)
                return;
            if (!previous.isValid() || previous.addDays(1) != day) {
                closeRun();
                runStart = day;
            }
            previous = day;
        },
        key);
    // The last run has no later day to close it, so it is closed here.
    closeRun();

    // The current run counts back from today, or from yesterday while today
    // has no entry yet.
    QDate anchor = stats.lengthPerDay.contains(today) ? today : today.addDays(-1);
    // Example: today is the 10th and unwritten, and the 7th to the 9th are written. The anchor is
    // the 9th, the walk back stops at the 7th, and days is 3. When the anchor has no entry,
    // currentRun keeps 0 days.
    if (stats.lengthPerDay.contains(anchor)) {
        QDate first = anchor;
        while (stats.lengthPerDay.contains(first.addDays(-1)))
            first = first.addDays(-1);
        stats.currentRun = {static_cast<int>(first.daysTo(anchor)) + 1, first, anchor};
    }
    return stats;
}
