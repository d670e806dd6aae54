// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/parallelscan.h"

#include "store/diarycheck.h"
#include "store/diaryfile.h"
#include "store/diaryformat.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <future>
#include <vector>

namespace {

// Each connection lives on one thread, so SQLite need not lock it; a scan
// reads each page once, so a small page cache saves memory it never reuses.
std::unique_ptr<SQLite::Database> openForReading(const QString &path)
{
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX,
                                                 DiaryFile::busyTimeoutMs());
    db->exec("PRAGMA cache_size = 64");
    return db;
}

void scanPart(const QString &path, int part, qint64 first, qint64 last, const DataKey *key,
              const std::function<void(int, const DiaryEntry &)> &visit)
{
    const auto db = openForReading(path);
    const bool everySealed = DiaryFormat::everyTextSealed(*db);
    SQLite::Statement query(*db, DiaryFormat::selectRows(DiaryFormat::RowPick::RowRange));
    query.bind(1, static_cast<int64_t>(first));
    query.bind(2, static_cast<int64_t>(last));
    std::optional<DataKey::Access> access;
    if (key)
        access.emplace(*key);
    DiaryEntry entry;
    while (query.executeStep()) {
        DiaryEntries::readEntryWith(query, entry, access ? &*access : nullptr, everySealed);
        visit(part, entry);
    }
}

} // namespace

void scanRowsInParallel(const QString &path, int parts, const DataKey *key,
                        const std::function<void(int, const DiaryEntry &)> &visit)
{
    // The store's own look before opening: a missing, empty or folder path
    // is refused in the same words as everywhere else.
    DiaryCheck::beforeOpening(path);

    try {
        qint64 low = 0;
        qint64 high = -1;
        {
            const auto db = openForReading(path);
            SQLite::Statement range(*db, DiaryFormat::rowNumberRange());
            if (range.executeStep() && !range.getColumn(0).isNull()) {
                low = range.getColumn(0).getInt64();
                high = range.getColumn(1).getInt64();
            }
        }
        if (high < low)
            return;
        const qint64 span = (high - low) / parts + 1;
        // Every part runs to its end before the first failure is rethrown.
        std::vector<std::future<void>> scans;
        for (int part = 0; part < parts; ++part) {
            const qint64 first = low + part * span;
            const qint64 last = part == parts - 1 ? high : first + span - 1;
            scans.push_back(
                std::async(std::launch::async, scanPart, std::cref(path), part, first, last, key, std::cref(visit)));
        }
        for (std::future<void> &scan : scans)
            scan.wait();
        for (std::future<void> &scan : scans)
            scan.get();
    } catch (const SQLite::Exception &e) {
        throw storeErrorFrom(e, StoreText::tr("cannot read the diary file %1").arg(path));
    }
}
