/*
 * Reads the diary table yz through SQLiteCpp and turns any SQLite failure into a StoreError that
 * carries SQLite's extended error code. forEachEntry steps one query and refills a single
 * DiaryEntry through readEntry for each row.
 */
#include "diaryentries.h"

#include "storeerror.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Keeps the callee's own return type, void included, so the same wrapper serves both the row loop
// and the count.
template<typename Fn>
auto asStoreError(Fn &&fn) -> decltype(fn())
{
    try {
        return fn();
    } catch (const SQLite::Exception &e) {
        throw StoreError(e.getExtendedErrorCode(),
                         QStringLiteral("cannot read the diary table yz: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace

void readEntry(const SQLite::Statement &query, DiaryEntry &entry)
{
    entry.row = query.getColumn(0).getInt64();
    // getText before getBytes: the count is then of the UTF-8 form.
    const SQLite::Column text = query.getColumn(1);
    entry.textIsNull = text.isNull();
    const char *textBytes = text.getText();
    entry.text = QByteArrayView(textBytes, text.getBytes());
    const SQLite::Column date = query.getColumn(2);
    const char *dateBytes = date.getText();
    entry.storedDate = QByteArrayView(dateBytes, date.getBytes());
    entry.date = EntryDate::fromStored(entry.storedDate); // a Null date reads as empty
}

void forEachEntry(SQLite::Database &db, const std::function<void(const DiaryEntry &)> &visit)
{
    asStoreError([&] {
        SQLite::Statement query(db, "SELECT rowid, yz, date FROM yz ORDER BY date, rowid");
        // One entry is reused for every row, and its views are replaced at the next executeStep,
        // so visit must copy whatever it keeps.
        DiaryEntry entry;
        while (query.executeStep()) {
            readEntry(query, entry);
            visit(entry);
        }
    });
}

qint64 entryCount(SQLite::Database &db)
{
    return asStoreError([&] { return db.execAndGet("SELECT count(*) FROM yz").getInt64(); });
}
