// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/journalreplay.h"

#include "store/changejournal.h"
#include "store/changerecord.h"
#include "store/diary.h"
#include "store/diaryformat.h"
#include "store/sqliteerror.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace JournalReplay {

namespace {

using ChangeJournal::Item;

constexpr qint64 DayMs = 24LL * 3600 * 1000;

bool fresh(const Item &item, qint64 now)
{
    return item.kept >= now - ChangeJournal::KeptDays * DayMs;
}

// Each day's last item of this diary's, still kept, when it went into a
// file other than `file`: the file at the path holds what went into it.
QHash<QByteArray, Item> lastOfEachDayElsewhere(const QList<Item> &items, quint32 identity,
                                               const ChangeJournal::FileId &file, qint64 now)
{
    QHash<QByteArray, Item> last;
    for (const Item &item : items) {
        if (item.identity == identity && fresh(item, now))
            last.insert(item.day, item);
    }
    last.removeIf([&file](const QHash<QByteArray, Item>::iterator item) { return item->file == file; });
    return last;
}

// A diary in memory holding the items as the file kept them: the sealed
// bytes open with the diary's key, bound to their stored dates.
Diary keptDiary(const QHash<QByteArray, Item> &items)
{
    auto db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    Diary kept = Diary::adopt(std::move(db), QStringLiteral(":memory:"));
    SQLite::Database &connection = kept.connection();
    withStoreErrors(
        [&] {
            Diary::Transaction change(kept);
            DiaryFormat::createTables(connection, QString());
            SQLite::Statement insert(connection, DiaryFormat::insertRow());
            for (const Item &item : items) {
                if (item.stored != Item::Stored::NoRow) {
                    insert.reset();
                    insert.clearBindings();
                    if (item.stored == Item::Stored::Sealed)
                        insert.bind(1, item.value.constData(), int(item.value.size()));
                    else if (item.stored == Item::Stored::Text)
                        insert.bind(1, item.value.toStdString());
                    insert.bind(2, item.day.toStdString());
                    insert.exec();
                }
                ChangeRecord::put(kept, item.day, item.record);
            }
            change.commit();
        },
        {}, &connection);
    return kept;
}

// What the journal keeps once the file holds every item: each day's last
// item when it went into this very file; another diary's items while fresh.
QList<Item> stillNeeded(const QList<Item> &items, quint32 identity, const ChangeJournal::FileId &file, qint64 now)
{
    QHash<QByteArray, qsizetype> last;
    for (qsizetype at = 0; at < items.size(); ++at) {
        if (items[at].identity == identity)
            last.insert(items[at].day, at);
    }
    QList<Item> kept;
    for (qsizetype at = 0; at < items.size(); ++at) {
        const Item &item = items[at];
        if (!fresh(item, now))
            continue;
        if (item.identity != identity || (last.value(item.day) == at && item.file == file))
            kept.append(item);
    }
    return kept;
}

} // namespace

DiaryMerge::Report bringBack(Diary &diary, const DataKey *key)
{
    const QList<Item> items = ChangeJournal::read(diary.path());
    if (items.isEmpty())
        return {};
    const qint64 now = ChangeRecord::now();
    const quint32 identity = DiaryFormat::identity(diary.connection());
    const ChangeJournal::FileId file = ChangeJournal::fileOf(diary.path());
    DiaryMerge::Report report;
    const QHash<QByteArray, Item> last = lastOfEachDayElsewhere(items, identity, file, now);
    if (!last.isEmpty()) {
        Diary kept = keptDiary(last);
        report = DiaryMerge::bringBack(diary, key, kept, true);
        if (report.changesAnything()) {
            if (diary.isReadOnly())
                return {};
            report = DiaryMerge::bringBack(diary, key, kept, false);
        }
    }
    // Read again after putting back: it added the days it wrote.
    const QList<Item> afterwards = report.changesAnything() ? ChangeJournal::read(diary.path()) : items;
    const QList<Item> needed = stillNeeded(afterwards, identity, file, now);
    if (needed.size() != afterwards.size())
        ChangeJournal::rewrite(diary.path(), needed);
    return report;
}

} // namespace JournalReplay
