// SPDX-License-Identifier: GPL-3.0-or-later
// What `verify` counts in the diary table.
#include "store/diaryentries.h"

#include "store/diary.h"
#include "store/diaryformat.h"
#include "store/entryseal.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace DiaryEntries {

// Counts each row of the diary table in one pass, classing its date (none, or with a time of day)
// and its text (null, a sealed blob, or clear text that a sealed diary holds as planted).
Census census(Diary &diary, bool diaryIsSealed, const DataKey *key, QStringList *damagedDays)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&] {
            Census result;
            SQLite::Statement rows(db, DiaryFormat::selectRows(DiaryFormat::RowPick::All));
            // Unlocked once for the whole scan when a key is given; without one no text is opened.
            std::optional<DataKey::Access> access;
            if (key)
                access.emplace(*key);
            DiaryEntry entry;
            while (rows.executeStep()) {
                ++result.entries;
                readRowDate(rows, entry);
                if (!entry.date)
                    ++result.undatedRows;
                else if (entry.date->hasTimeOfDay())
                    ++result.timedRows;
                const SQLite::Column text = rows.getColumn(1);
                if (text.isNull())
                    ++result.nullTexts;
                else if (text.isBlob())
                    ++result.sealedTexts;
                else if (diaryIsSealed)
                    result.plantedDays << entry.dayName();
                // A blob is opened only when a list for damaged days is given; its stored date is
                // the additional data, so a moved or altered text fails and its day is listed.
                if (text.isBlob() && access && damagedDays) {
                    const QByteArrayView sealed(static_cast<const char *>(text.getBlob()), text.getBytes());
                    if (!EntrySeal::open(*access, sealed, entry.storedDate, entry.opened))
                        *damagedDays << entry.dayName();
                }
            }
            SQLite::Statement crowded(db, DiaryFormat::crowdedDays());
            // The stored midnight "2000-01-01 00:00:00" gives the pattern "% 00:00:00", which
            // every day at midnight matches.
            crowded.bind(1, EntryDate::storedMidnightPattern().toStdString());
            crowded.executeStep();
            result.crowdedDays = crowded.getColumn(0).getInt64();
            return result;
        },
        StoreText::tr("cannot read the diary table"), &db);
}

} // namespace DiaryEntries
