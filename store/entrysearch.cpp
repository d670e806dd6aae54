// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/entrysearch.h"

#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/entrydate.h"
#include "store/lunardate.h"
#include "store/sqliteerror.h"
#include "store/storeerror.h"
#include "store/storetext.h"
#include "store/textmemory.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace EntrySearch {

namespace {

// What a row of DiaryFormat::selectRows() is to the search: its day, when it is one a
// window loads, and its text opened; nothing for a text that does not open,
// nor for one planted in the clear in a diary whose texts are all sealed.
const DiaryEntry *readLoadable(const SQLite::Statement &query, DiaryEntry &entry, const DataKey::Access *access,
                               bool everySealed)
{
    try {
        DiaryEntries::readEntryWith(query, entry, access, everySealed);
    } catch (const StoreError &error) {
        if (error.code() == StoreError::EntryDamaged || error.code() == StoreError::NoKey)
            return nullptr;
        throw;
    }
    if (!entry.date || entry.date->hasTimeOfDay() || entry.textIsNull || entry.textIsPlanted)
        return nullptr;
    return &entry;
}

// Runs `search` over a read-only connection of the diary at `path`, with the
// key's access held throughout.
template<typename Search> void withDiary(const QString &path, const DataKey *key, Search &&search)
{
    Diary diary = Diary::inspect(path);
    SQLite::Database &db = diary.connection();
    std::optional<DataKey::Access> access;
    if (key)
        access.emplace(*key);
    withStoreErrors([&] { search(db, access ? &*access : nullptr, DiaryFormat::everyTextSealed(db)); },
                    StoreText::tr("cannot read the diary table"), &db);
}

// The entries of the days `daysOf` gives for each year (latest first), from
// `lastYear` back to the year of the diary's earliest entry, and `reachBack`
// years before it (a lunar year's days may fall in the next Gregorian one).
template<typename DaysOf>
void onDaysOfEarlierYears(const QString &path, const DataKey *key, const TextMemory *memory, int lastYear,
                          int reachBack, std::stop_token stop, const Found &found, DaysOf &&daysOf)
{
    withDiary(path, key, [&](SQLite::Database &db, const DataKey::Access *access, bool everySealed) {
        SQLite::Statement first(db, DiaryFormat::earliestDate());
        if (!first.executeStep() || first.getColumn(0).isNull())
            return;
        const std::optional<EntryDate> earliest = EntryDate::fromStored(QByteArray(first.getColumn(0).getText()));
        const int firstYear = earliest ? earliest->day().year() - reachBack : 1;

        QList<QDate> dates; // latest first
        for (int year = lastYear; year >= firstYear; --year)
            dates += daysOf(year);
        // What the memory holds comes from it in one reading; the file
        // answers for the rest, which are the older days.
        if (memory)
            dates = memory->entriesOn(dates, stop, found);
        SQLite::Statement day(db, DiaryFormat::selectRows(DiaryFormat::RowPick::OneDateNewest));
        DiaryEntry entry;
        for (const QDate &date : std::as_const(dates)) {
            if (stop.stop_requested())
                return;
            day.reset();
            day.bind(1, EntryDate(date).stored().toStdString());
            while (day.executeStep()) {
                if (readLoadable(day, entry, access, everySealed))
                    found({date, entry.row, TextSearch::excerpt(entry.decodedText(), 0)});
            }
        }
    });
}

} // namespace

void forEachLoadable(const QString &path, const DataKey *key, std::stop_token stop,
                     const std::function<void(const DiaryEntry &)> &visit, const std::optional<QDate> &onOrBefore)
{
    withDiary(path, key, [&](SQLite::Database &db, const DataKey::Access *access, bool everySealed) {
        // Newest first through the date index, so that each entry can be
        // shown as soon as it is met.
        SQLite::Statement query(db, DiaryFormat::selectRows(DiaryFormat::RowPick::NewestDaysFirst));
        DiaryEntry entry;
        while (!stop.stop_requested() && query.executeStep()) {
            if (onOrBefore) {
                // The newer days are passed by on their date alone.
                DiaryEntries::readRowDate(query, entry);
                if (entry.date && entry.date->day() > *onOrBefore)
                    continue;
            }
            if (readLoadable(query, entry, access, everySealed))
                visit(entry);
        }
        // The last text opened is not left in the heap.
        entry.opened.fill('\0');
    });
}

void findWords(const QString &path, const DataKey *key, const TextMemory *memory, const TextSearch &search,
               std::stop_token stop, const Found &found)
{
    std::optional<QDate> onOrBefore;
    if (memory) {
        const TextMemory::Reach reach = memory->findWords(search, stop, found);
        if (reach.everything || stop.stop_requested())
            return;
        onOrBefore = reach.after;
    }
    forEachLoadable(
        path, key, stop,
        [&](const DiaryEntry &entry) {
            const qsizetype at = search.find(entry.text);
            if (at >= 0)
                found({entry.date->day(), entry.row, TextSearch::excerpt(entry.decodedText(), at)});
        },
        onOrBefore);
}

void onThisDay(const QString &path, const DataKey *key, const TextMemory *memory, const QDate &today,
               std::stop_token stop, const Found &found)
{
    const bool leapDayToo = today.month() == 2 && today.day() == 28 && !QDate::isLeapYear(today.year());
    onDaysOfEarlierYears(path, key, memory, today.year() - 1, 0, stop, found, [&](int year) {
        QList<QDate> dates; // latest first
        if (leapDayToo && QDate::isLeapYear(year))
            dates << QDate(year, 2, 29);
        if (const QDate same(year, today.month(), today.day()); same.isValid())
            dates << same;
        return dates;
    });
}

void onThisLunarDay(const QString &path, const DataKey *key, const TextMemory *memory, const QDate &today,
                    std::stop_token stop, const Found &found)
{
    const std::optional<LunarDate> lunar = LunarDate::of(today);
    if (!lunar)
        return;
    // The lunar year that holds today began in this Gregorian year or, in
    // January or February before the new year, in the one before.
    const int lunarYear
        = LunarDate::dayOf(today.year(), 1, 1).value_or(today) <= today ? today.year() : today.year() - 1;
    onDaysOfEarlierYears(path, key, memory, lunarYear - 1, 1, stop, found, [&](int year) {
        QList<QDate> dates;
        if (const std::optional<QDate> same = LunarDate::dayOf(year, lunar->month, lunar->day))
            dates << *same;
        return dates;
    });
}

} // namespace EntrySearch
