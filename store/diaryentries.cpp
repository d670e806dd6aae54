// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diaryentries.h"

#include "store/datakey.h"
#include "store/diary.h"
#include "store/diaryformat.h"
#include "store/entryseal.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace DiaryEntries {

namespace {

QLatin1String table() { return QLatin1String(DiaryFormat::EntryTable); }
QLatin1String textField() { return QLatin1String(DiaryFormat::TextField); }
QLatin1String dateField() { return QLatin1String(DiaryFormat::DateField); }

StoreError noKey(const QString &day)
{
    return StoreError(StoreError::NoKey, StoreText::tr("the entry of %1 is encrypted; it takes the diary's password to read it").arg(day));
}

StoreError planted(const QString &day)
{
    return StoreError(StoreError::EntryPlanted,
                      StoreText::tr("the entry of %1 is stored in the clear in a diary whose texts are all encrypted: "
                                    "it was not written by the program").arg(day));
}

StoreError damaged(const QString &day)
{
    return StoreError(StoreError::EntryDamaged, StoreText::tr("the entry of %1 is damaged and cannot be read").arg(day));
}

// Opens one stored value of the text field. `key` may be null for a diary
// without one; `access` is the caller's lease on it.
void openText(const SQLite::Column &column, DiaryEntry &entry, const DataKey::Access *access, bool everySealed)
{
    entry.textIsNull = column.isNull();
    entry.textIsSealed = false;
    entry.textIsPlanted = everySealed && !column.isNull() && !column.isBlob();
    if (column.isBlob() && access) {
        const QByteArrayView sealed(static_cast<const char *>(column.getBlob()), column.getBytes());
        if (!EntrySeal::open(*access, sealed, entry.storedDate, entry.opened))
            throw damaged(entry.dayName());
        entry.text = entry.opened;
        entry.textIsSealed = true;
        return;
    }
    if (column.isBlob())
        throw noKey(entry.dayName());
    // getText before getBytes: the count is then of the UTF-8 form.
    const char *bytes = column.getText();
    entry.text = QByteArrayView(bytes, column.getBytes());
}

// The row number and the date of a row that selectRows() picked.
void readDate(const SQLite::Statement &query, DiaryEntry &entry)
{
    entry.row = query.getColumn(0).getInt64();
    const SQLite::Column date = query.getColumn(2);
    // A date stored as a BLOB is no day, whatever its bytes say.
    if (date.isText() || date.isInteger() || date.isFloat()) {
        const char *dateBytes = date.getText();
        entry.storedDate = QByteArrayView(dateBytes, date.getBytes());
        entry.date = EntryDate::fromStored(entry.storedDate);
    } else {
        entry.storedDate = date.isBlob() ? QByteArrayView(static_cast<const char *>(date.getBlob()), date.getBytes())
                                         : QByteArrayView();
        entry.date.reset();
    }
}

void readRow(const SQLite::Statement &query, DiaryEntry &entry, const DataKey::Access *access, bool everySealed)
{
    readDate(query, entry);
    openText(query.getColumn(1), entry, access, everySealed);
}

} // namespace

std::string selectRows(const char *where)
{
    return QStringLiteral("SELECT rowid, %1, %2 FROM %3 ")
               .arg(textField(), dateField(), table())
               .toStdString()
           + where;
}

void readEntryWith(const SQLite::Statement &query, DiaryEntry &entry, const DataKey::Access *access,
                   bool everySealed)
{
    readRow(query, entry, access, everySealed);
}

void readEntry(const SQLite::Statement &query, DiaryEntry &entry, const DataKey *key, bool everySealed)
{
    if (key) {
        const DataKey::Access access(*key);
        readRow(query, entry, &access, everySealed);
    } else {
        readRow(query, entry, nullptr, everySealed);
    }
}

void forEach(Diary &diary, const std::function<void(const DiaryEntry &)> &visit, const DataKey *key)
{
    SQLite::Database &db = diary.connection();
    withStoreErrors(
        [&] {
            const bool everySealed = DiaryFormat::everyTextSealed(db);
            SQLite::Statement query(db, selectRows("ORDER BY typeof(date) = 'blob', date, rowid"));
            std::optional<DataKey::Access> access;
            if (key)
                access.emplace(*key);
            DiaryEntry entry;
            while (query.executeStep()) {
                readRow(query, entry, access ? &*access : nullptr, everySealed);
                visit(entry);
            }
        },
        StoreText::tr("cannot read the diary table"), &db);
}

qint64 count(Diary &diary)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&] {
            return db.execAndGet(QStringLiteral("SELECT count(*) FROM %1").arg(table()).toStdString()).getInt64();
        },
        StoreText::tr("cannot read the diary table"), &db);
}

namespace {

StoredDate storedDateOf(const SQLite::Column &date)
{
    if (date.isNull())
        return std::nullopt;
    if (date.isBlob())
        return QByteArray(static_cast<const char *>(date.getBlob()), date.getBytes());
    const char *text = date.getText(); // before getBytes: the count is then of the text
    return QByteArray(text, date.getBytes());
}

void bindDate(SQLite::Statement &statement, int index, const StoredDate &date)
{
    if (date)
        statement.bind(index, date->toStdString());
    else
        statement.bind(index);
}

// Binds a text as the file keeps it: sealed (a BLOB) with the key behind
// `access`, bound to the row's stored date, or as TEXT in a diary without a
// key.
void bindText(SQLite::Statement &statement, int index, const std::optional<QByteArray> &text,
              const StoredDate &date, const DataKey::Access *access)
{
    if (!text) {
        statement.bind(index);
    } else if (access) {
        const QByteArray sealed = EntrySeal::seal(*access, *text, date.value_or(QByteArray()));
        statement.bind(index, sealed.constData(), static_cast<int>(sealed.size()));
    } else {
        statement.bind(index, text->toStdString()); // as text: the pointer form would bind a blob
    }
}

std::optional<Row> rowOf(SQLite::Statement &query, const DataKey::Access *access, bool everySealed)
{
    if (!query.executeStep())
        return std::nullopt;
    DiaryEntry entry;
    readEntryWith(query, entry, access, everySealed);
    if (entry.textIsPlanted)
        throw planted(entry.dayName());
    Row row{entry.row, storedDateOf(query.getColumn(2)), std::nullopt};
    if (!entry.textIsNull)
        row.text = entry.text.toByteArray();
    return row;
}

// A statement prepared the first time it is wanted, and reset for each use.
SQLite::Statement &prepared(std::optional<SQLite::Statement> &statement, SQLite::Database &db,
                            const std::string &sql)
{
    if (!statement)
        statement.emplace(db, sql);
    statement->reset();
    statement->clearBindings();
    return *statement;
}

} // namespace

std::optional<Row> firstRow(Diary &diary, const std::optional<EntryDate> &day)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&]() -> std::optional<Row> {
            SQLite::Statement query(
                db, QStringLiteral("SELECT rowid, %1 FROM %2 %3 ORDER BY rowid LIMIT 1")
                        .arg(dateField(), table(), day ? QStringLiteral("WHERE %1 = ?").arg(dateField()) : QString())
                        .toStdString());
            if (day)
                query.bind(1, day->stored().toStdString());
            if (!query.executeStep())
                return std::nullopt;
            return Row{query.getColumn(0).getInt64(), storedDateOf(query.getColumn(1)), std::nullopt};
        },
        StoreText::tr("cannot read the diary table"), &db);
}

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

// The nearest day at midnight beyond `day`, in the direction `comparison`
// ("<" or ">") and `order` give: one step through the date index.
std::optional<QDate> neighbour(Diary &diary, const QDate &day, const char *comparison, const char *order)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&] {
            SQLite::Statement query(db, QStringLiteral("SELECT %1 FROM %2 WHERE typeof(%1) = 'text' AND %1 %3 ? "
                                                       "ORDER BY %1 %4")
                                            .arg(dateField(), table(), QLatin1String(comparison), QLatin1String(order))
                                            .toStdString());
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
            SQLite::Statement query(db, QStringLiteral("SELECT %1 FROM %2 WHERE typeof(%1) = 'text' "
                                                       "AND %1 BETWEEN ? AND ? ORDER BY %1")
                                            .arg(dateField(), table())
                                            .toStdString());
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
    return neighbour(diary, day, ">", "ASC");
}

std::optional<QDate> dayWithEntryBefore(Diary &diary, const QDate &day)
{
    return neighbour(diary, day, "<", "DESC");
}

struct Writer::Statements
{
    std::optional<SQLite::Statement> firstOf;
    std::optional<SQLite::Statement> read;
    std::optional<SQLite::Statement> insert;
    std::optional<SQLite::Statement> update;
    std::optional<SQLite::Statement> remove;
    std::optional<bool> everySealed; // read once, at the first row read
    // The key opened once for all the rows a writer seals and reads (an
    // import's many), rather than once per text.
    std::optional<DataKey::Access> access;
};

namespace {

bool everySealedOnce(std::optional<bool> &known, SQLite::Database &db)
{
    if (!known)
        known = DiaryFormat::everyTextSealed(db);
    return *known;
}

const DataKey::Access *accessOnce(std::optional<DataKey::Access> &access, const DataKey *key)
{
    if (key && !access)
        access.emplace(*key);
    return access ? &*access : nullptr;
}

} // namespace

Writer::Writer(Diary &diary, const DataKey *key)
    : m_diary(diary), m_key(key), m_statements(std::make_unique<Statements>())
{
}

Writer::Writer(Writer &&other) noexcept = default;
Writer::~Writer() = default;

std::optional<Row> Writer::firstOf(const EntryDate &date)
{
    return withStoreErrors(
        [&] {
            SQLite::Statement &lookup =
                prepared(m_statements->firstOf, m_diary.connection(), selectRows("WHERE date = ? ORDER BY rowid LIMIT 1"));
            lookup.bind(1, date.stored().toStdString());
            return rowOf(lookup, accessOnce(m_statements->access, m_key), everySealedOnce(m_statements->everySealed, m_diary.connection()));
        },
        {}, &m_diary.connection());
}

std::optional<Row> Writer::read(qint64 row)
{
    return withStoreErrors(
        [&] {
            SQLite::Statement &query = prepared(m_statements->read, m_diary.connection(), selectRows("WHERE rowid = ?"));
            query.bind(1, static_cast<int64_t>(row));
            return rowOf(query, accessOnce(m_statements->access, m_key), everySealedOnce(m_statements->everySealed, m_diary.connection()));
        },
        {}, &m_diary.connection());
}

qint64 Writer::add(const StoredDate &date, const std::optional<QByteArray> &text)
{
    return withStoreErrors(
        [&] {
            SQLite::Statement &insert = prepared(
                m_statements->insert, m_diary.connection(),
                QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table(), textField(), dateField()).toStdString());
            bindText(insert, 1, text, date, accessOnce(m_statements->access, m_key));
            bindDate(insert, 2, date);
            insert.exec();
            return qint64(m_diary.connection().getLastInsertRowid());
        },
        {}, &m_diary.connection());
}

qint64 Writer::add(const EntryDate &date, const std::optional<QByteArray> &text)
{
    return add(StoredDate(date.stored().toUtf8()), text);
}

void Writer::setText(qint64 row, const StoredDate &date, const std::optional<QByteArray> &text)
{
    const int changed = withStoreErrors(
        [&] {
            SQLite::Statement &update =
                prepared(m_statements->update, m_diary.connection(),
                         QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ? AND %3 IS ?")
                             .arg(table(), textField(), dateField())
                             .toStdString());
            bindText(update, 1, text, date, accessOnce(m_statements->access, m_key));
            update.bind(2, static_cast<int64_t>(row));
            bindDate(update, 3, date);
            return update.exec();
        },
        {}, &m_diary.connection());
    if (changed == 0)
        throw StoreError(StoreError::NoCurrentRow, StoreText::tr("The entry's row is gone, or has another date now."));
}

void Writer::remove(qint64 row)
{
    withStoreErrors(
        [&] {
            SQLite::Statement &remove = prepared(
                m_statements->remove, m_diary.connection(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table()).toStdString());
            remove.bind(1, static_cast<int64_t>(row));
            remove.exec();
        },
        {}, &m_diary.connection());
}

namespace {

// Seals the texts of the rows that `where` picks under `fresh`, opening sealed
// ones with `old`. The scan goes by row number and changes no row number, so
// it meets every row once while the rows change under it.
qint64 sealRows(SQLite::Database &db, const char *where, const DataKey::Access *old, const DataKey::Access &fresh)
{
    SQLite::Statement rows(db, selectRows(where));
    SQLite::Statement update(
        db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table(), textField()).toStdString());
    qint64 sealed = 0;
    const bool everySealed = DiaryFormat::everyTextSealed(db);
    DiaryEntry entry;
    while (rows.executeStep()) {
        try {
            readRow(rows, entry, old, everySealed);
        } catch (const StoreError &) {
            continue; // damaged, or sealed under a key we do not have
        }
        // A planted text is never made the program's own by sealing it.
        if (entry.textIsNull || entry.textIsPlanted)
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
            return sealRows(db, "ORDER BY rowid", oldAccess ? &*oldAccess : nullptr, DataKey::Access(fresh));
        },
        StoreText::tr("cannot encrypt the diary anew"), &db);
}

Census census(Diary &diary, bool diaryIsSealed, const DataKey *key, QStringList *damagedDays)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&] {
            Census result;
            SQLite::Statement rows(db, selectRows());
            std::optional<DataKey::Access> access;
            if (key)
                access.emplace(*key);
            DiaryEntry entry;
            while (rows.executeStep()) {
                ++result.entries;
                readDate(rows, entry);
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
                if (text.isBlob() && access && damagedDays) {
                    const QByteArrayView sealed(static_cast<const char *>(text.getBlob()), text.getBytes());
                    if (!EntrySeal::open(*access, sealed, entry.storedDate, entry.opened))
                        *damagedDays << entry.dayName();
                }
            }
            result.crowdedDays =
                db.execAndGet(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE typeof(%2) = 'text' "
                                             "AND %2 LIKE '% 00:00:00' GROUP BY %2 HAVING count(*) > 1)")
                                  .arg(table(), dateField())
                                  .toStdString())
                    .getInt64();
            return result;
        },
        StoreText::tr("cannot read the diary table"), &db);
}

} // namespace DiaryEntries
