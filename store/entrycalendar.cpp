// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar's questions: which days hold an entry, read from the date
// index alone.
#include "store/diaryentries.h"

#include "store/diary.h"
#include "store/diaryformat.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace DiaryEntries {

namespace {

QByteArray midnightOf(const QDate &day)
{
    return EntryDate(day).stored().toUtf8();
}

// Steps `query` (one column: the stored date) to the first row that is a day
// at midnight; rows with a time of day, which no window loads, are passed by.
std::optional<QDate> nextMidnight(SQLite::Statement &query)
{
    while (query.executeStep()) {
        const SQLite::Column date = query.getColumn(0);
        const char *text = date.getText();
        const std::optional<EntryDate> day = EntryDate::fromStored(QByteArrayView(text, date.getBytes()));
        if (day && !day->hasTimeOfDay())
            return day->day();
    }
    return std::nullopt;
}

// The nearest day at midnight beyond `day` in `direction`: one step through
// the date index.
std::optional<QDate> neighbour(Diary &diary, const QDate &day, DiaryFormat::Beyond direction)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&] {
            SQLite::Statement query(db, DiaryFormat::datesBeyond(direction));
            query.bind(1, midnightOf(day).toStdString());
            return nextMidnight(query);
        },
        StoreText::tr("cannot read the diary table"), &db);
}

} // namespace

QList<QDate> daysWithEntries(Diary &diary, const QDate &first, const QDate &last)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&] {
            SQLite::Statement query(db, DiaryFormat::datesBetween());
            query.bind(1, midnightOf(first).toStdString());
            query.bind(2, midnightOf(last).toStdString());
            QList<QDate> days;
            while (const std::optional<QDate> day = nextMidnight(query)) {
                if (days.isEmpty() || days.last() != *day)
                    days.append(*day);
            }
            return days;
        },
        StoreText::tr("cannot read the diary table"), &db);
}

std::optional<QDate> dayWithEntryAfter(Diary &diary, const QDate &day)
{
    return neighbour(diary, day, DiaryFormat::Beyond::Later);
}

std::optional<QDate> dayWithEntryBefore(Diary &diary, const QDate &day)
{
    return neighbour(diary, day, DiaryFormat::Beyond::Earlier);
}

} // namespace DiaryEntries
