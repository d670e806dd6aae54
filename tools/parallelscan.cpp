/*
 * Reads every row of the diary table on several threads at once. Each thread has its own read-only
 * connection and its own rowid range, and it hands each row to the shared `visit` together with
 * its part's number, so `visit` runs concurrently. A failure surfaces only after every thread has
 * joined: the first one in part order is rethrown, as a StoreError when it is an SQLite error.
 */
#include "parallelscan.h"

#include "diarycheck.h"
#include "diaryfile.h"
#include "storeerror.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <exception>
#include <thread>
#include <vector>

namespace {

// Each connection lives on one thread, so SQLite need not lock it; a scan
// reads each page once, so a small page cache saves memory it never reuses.
std::unique_ptr<SQLite::Database> openForReading(const QString &path)
{
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX,
                                                 DiaryFile::BusyTimeoutMs);
    db->exec("PRAGMA cache_size = 64");
    return db;
}

void scanPart(const QString &path, int part, qint64 first, qint64 last,
              const std::function<void(int, const DiaryEntry &)> &visit)
{
    const auto db = openForReading(path);
    SQLite::Statement query(*db, "SELECT rowid, yz, date FROM yz WHERE rowid BETWEEN ? AND ?");
    query.bind(1, static_cast<int64_t>(first));
    query.bind(2, static_cast<int64_t>(last));
    DiaryEntry entry;
    while (query.executeStep()) {
        readEntry(query, entry);
        visit(part, entry);
    }
}

} // namespace

void scanRowsInParallel(const QString &path, int parts,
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
            SQLite::Statement range(*db, "SELECT min(rowid), max(rowid) FROM yz");
            if (range.executeStep() && !range.getColumn(0).isNull()) {
                low = range.getColumn(0).getInt64();
                high = range.getColumn(1).getInt64();
            }
        }
        // An empty table leaves `high` below `low`, so no thread starts.
        if (high < low)
            return;
        // The parts are equal rowid ranges, not equal row counts. Rowids 1 to 10 in 3 parts give a
        // span of 4, so 1–4, 5–8 and 9–10; gaps in the rowids make the parts uneven. `parts` must
        // be at least 1.
        const qint64 span = (high - low) / parts + 1;
        std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
        std::vector<std::thread> threads;
        for (int part = 0; part < parts; ++part) {
            const qint64 first = low + part * span;
            const qint64 last = part == parts - 1 ? high : first + span - 1;
            // Each thread writes only its own slot of `failures`, so no lock is needed. `path` and
            // `visit` are captured by reference and stay alive because every thread is joined
            // below.
            threads.emplace_back([&, part, first, last] {
                try {
                    scanPart(path, part, first, last, visit);
                } catch (...) {
                    failures[static_cast<size_t>(part)] = std::current_exception();
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (const std::exception_ptr &failure : failures) {
            if (failure)
                std::rethrow_exception(failure);
        }
    } catch (const SQLite::Exception &e) {
        throw StoreError(e.getExtendedErrorCode(),
                         QStringLiteral("cannot read the diary %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
}
