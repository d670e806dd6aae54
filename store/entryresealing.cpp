// SPDX-License-Identifier: GPL-3.0-or-later
// Sealing every text of the diary anew, under a new key.
#include "store/diaryentries.h"

#include "store/changerecord.h"

#include "store/diary.h"
#include "store/diaryformat.h"
#include "store/entryseal.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace DiaryEntries {

namespace {

// Seals the texts of the rows that `pick` picks under `fresh`, opening sealed
// ones with `old`. The scan goes by row number and changes no row number, so
// it meets every row once while the rows change under it.
// `digests` gathers each day's digests under both keys, of its first row (a
// row-number scan meets it first), for the change record.
using DayDigests = QHash<QByteArray, QPair<QByteArray, QByteArray>>;
qint64 sealRows(SQLite::Database &db, DiaryFormat::RowPick pick, const DataKey::Access *old,
                const DataKey::Access &fresh, const ChangeRecord::TextDigest &oldDigest,
                const ChangeRecord::TextDigest &freshDigest, DayDigests &digests)
{
    SQLite::Statement rows(db, DiaryFormat::selectRows(pick));
    SQLite::Statement update(db, DiaryFormat::setText());
    qint64 sealed = 0;
    const bool everySealed = DiaryFormat::everyTextSealed(db);
    DiaryEntry entry;
    while (rows.executeStep()) {
        try {
            readEntryWith(rows, entry, old, everySealed);
        } catch (const StoreError &) {
            continue; // damaged, or sealed under a key we do not have
        }
        // A planted text is never made the program's own by sealing it.
        if (entry.textIsPlanted)
            continue;
        if (!entry.storedDate.isEmpty() && !digests.contains(entry.storedDate.toByteArray())) {
            const std::optional<QByteArrayView> text = entry.textOrNull();
            digests.insert(entry.storedDate.toByteArray(), {oldDigest.of(text), freshDigest.of(text)});
        }
        if (entry.textIsNull)
            continue;
        const QByteArray sealedText = EntrySeal::seal(fresh, entry.text, entry.storedDate);
        update.reset();
        update.bind(1, sealedText.constData(), static_cast<int>(sealedText.size()));
        update.bind(2, static_cast<int64_t>(entry.row));
        update.exec();
        ++sealed;
    }
    return sealed;
}

} // namespace

qint64 resealAll(Diary &diary, const DataKey *old, const DataKey &fresh)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&] {
            std::optional<DataKey::Access> oldAccess;
            if (old)
                oldAccess.emplace(*old);
            const ChangeRecord::TextDigest oldDigest(old), freshDigest(&fresh);
            DayDigests digests;
            const qint64 sealed = sealRows(db, DiaryFormat::RowPick::InRowOrder, oldAccess ? &*oldAccess : nullptr,
                                           DataKey::Access(fresh), oldDigest, freshDigest, digests);
            ChangeRecord::rekey(diary, digests);
            return sealed;
        },
        StoreText::tr("cannot encrypt the diary anew"), &db);
}

} // namespace DiaryEntries
