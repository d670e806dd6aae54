// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the rows of the diary table.
#include "store/diaryentries.h"

#include "store/changerecord.h"
#include "store/datakey.h"
#include "store/diary.h"
#include "store/diaryformat.h"
#include "store/entryseal.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace DiaryEntries {

namespace {

// Refusal for a sealed text read without a key. It keeps the day's name so that the message says
// which entry it was.
StoreError noKey(const QString &day)
{
    return StoreError(StoreError::NoKey,
                      StoreText::tr("the entry of %1 is encrypted; it takes the diary's password to read it").arg(day));
}

StoreError planted(const QString &day)
{
    return StoreError(StoreError::EntryPlanted,
                      StoreText::tr("the entry of %1 is stored in the clear in a diary whose texts are all encrypted: "
                                    "it was not written by the program")
                          .arg(day));
}

// Raised when a sealed text will not open with the key it was given, as a seal made under another
// key or bound to another date.
StoreError damaged(const QString &day)
{
    return StoreError(StoreError::EntryDamaged,
                      StoreText::tr("the entry of %1 is damaged and cannot be read").arg(day));
}

// Opens one stored value of the text field. `key` may be null for a diary
// without one; `access` is the caller's lease on it.
void openText(const SQLite::Column &column, DiaryEntry &entry, const DataKey::Access *access, bool everySealed)
{
    // Every flag is set anew on each call, because forEach and the writers reuse one entry for
    // many rows.
    entry.textIsNull = column.isNull();
    entry.textIsSealed = false;
    // Any value that is neither NULL nor a BLOB counts as planted when the header says every text
    // is sealed. It is only flagged here: forEach hands it on to its visitor, and rowOf refuses
    // it.
    entry.textIsPlanted = everySealed && !column.isNull() && !column.isBlob();
    // The seal is opened against the row's stored date, the same bytes bindText seals with. A
    // sealed text moved to a row of another date therefore fails to open and is reported as
    // damaged.
    if (column.isBlob() && access) {
        const QByteArrayView sealed(static_cast<const char *>(column.getBlob()), column.getBytes());
        if (!EntrySeal::open(*access, sealed, entry.storedDate, entry.opened))
            throw damaged(entry.dayName());
        // The text views entry.opened, so it stays valid until the same entry is filled again.
        entry.text = entry.opened;
        entry.textIsSealed = true;
        return;
    }
    if (column.isBlob())
        throw noKey(entry.dayName());
    // getText before getBytes: the count is then of the UTF-8 form.
    const char *bytes = column.getText();
    // For a text value this view points into the statement's own memory, so it is only good until
    // the statement steps or is reset.
    entry.text = QByteArrayView(bytes, column.getBytes());
}

} // namespace

// Expects the layout of DiaryFormat::selectRows: column 0 is the row number, 1 the text and 2 the
// date.
void readRowDate(const SQLite::Statement &query, DiaryEntry &entry)
{
    entry.row = query.getColumn(0).getInt64();
    const SQLite::Column date = query.getColumn(2);
    // A date stored as a BLOB is no day, whatever its bytes say.
    if (date.isText() || date.isInteger() || date.isFloat()) {
        const char *dateBytes = date.getText();
        entry.storedDate = QByteArrayView(dateBytes, date.getBytes());
        entry.date = EntryDate::fromStored(entry.storedDate);
    } else {
        // A BLOB date keeps its raw bytes, so a sealed text is still opened against them, but it
        // yields no day. A NULL date leaves an empty view.
        entry.storedDate = date.isBlob() ? QByteArrayView(static_cast<const char *>(date.getBlob()), date.getBytes())
                                         : QByteArrayView();
        entry.date.reset();
    }
}

namespace {

void readRow(const SQLite::Statement &query, DiaryEntry &entry, const DataKey::Access *access, bool everySealed)
{
    // The date is read first because openText needs storedDate for the seal and dayName for its
    // errors.
    readRowDate(query, entry);
    openText(query.getColumn(1), entry, access, everySealed);
}

} // namespace

// For callers that hold one key access across many rows.
void readEntryWith(const SQLite::Statement &query, DiaryEntry &entry, const DataKey::Access *access, bool everySealed)
{
    readRow(query, entry, access, everySealed);
}

// Opens the key for this one row only. Reading many rows this way opens it once per row, which
// readEntryWith avoids.
void readEntry(const SQLite::Statement &query, DiaryEntry &entry, const DataKey *key, bool everySealed)
{
    if (key) {
        const DataKey::Access access(*key);
        readRow(query, entry, &access, everySealed);
    } else {
        readRow(query, entry, nullptr, everySealed);
    }
}

// Visits rows in ByDate order. The header flag is read and the key opened once for the whole pass.
// The one entry is refilled for each row, so its views are valid only during the visit call.
void forEach(Diary &diary, const std::function<void(const DiaryEntry &)> &visit, const DataKey *key)
{
    SQLite::Database &db = diary.connection();
    withStoreErrors(
        [&] {
            const bool everySealed = DiaryFormat::everyTextSealed(db);
            SQLite::Statement query(db, DiaryFormat::selectRows(DiaryFormat::RowPick::ByDate));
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

// Tries only the first sealed text in row order. That one text decides the answer: true if it
// opens and false if it does not. A diary with no sealed text at all also gives false.
bool keyOpens(Diary &diary, const DataKey &key)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors(
        [&] {
            SQLite::Statement query(db, DiaryFormat::selectRows(DiaryFormat::RowPick::All));
            const DataKey::Access access(key);
            DiaryEntry entry;
            while (query.executeStep()) {
                if (!query.getColumn(1).isBlob())
                    continue;
                readRowDate(query, entry);
                try {
                    // everySealed is passed as false because this row is a BLOB, so the planted
                    // flag can never apply here.
                    openText(query.getColumn(1), entry, &access, false);
                    return true;
                } catch (const StoreError &) {
                    return false; // sealed under another key
                }
            }
            return false;
        },
        StoreText::tr("cannot read the diary table"), &db);
}

namespace {

// The current row of a selectRows() query as it lies in the file.
StoredValue storedValueOf(const SQLite::Statement &query, QByteArrayView storedDate)
{
    // Nothing is opened: isSealed only says the value is a BLOB. The value views the statement's
    // memory and lasts until the next step. A NULL text leaves it empty.
    const SQLite::Column text = query.getColumn(1);
    StoredValue stored;
    stored.row = query.getColumn(0).getInt64();
    stored.storedDate = storedDate;
    stored.isNull = text.isNull();
    stored.isSealed = text.isBlob();
    if (text.isBlob()) {
        stored.value = QByteArrayView(static_cast<const char *>(text.getBlob()), text.getBytes());
    } else if (!text.isNull()) {
        const char *bytes = text.getText(); // before getBytes: the count is then of the text
        stored.value = QByteArrayView(bytes, text.getBytes());
    }
    return stored;
}

} // namespace

// The query is prepared once, here, and stepped by next() through the whole table.
FirstRowsByDate::FirstRowsByDate(Diary &diary) : m_db(diary.connection())
{
    withStoreErrors(
        [&] {
            m_query = std::make_unique<SQLite::Statement>(m_db, DiaryFormat::selectRows(DiaryFormat::RowPick::ByDate));
        },
        StoreText::tr("cannot read the diary table"), &m_db);
}

FirstRowsByDate::~FirstRowsByDate() = default;

// Relies on ByDate order keeping a date's rows together with the day's first row ahead. For dates
// A, A, B it yields the first A and then B. Rows whose date is not TEXT are skipped.
bool FirstRowsByDate::next()
{
    return withStoreErrors(
        [&] {
            while (m_query->executeStep()) {
                const SQLite::Column date = m_query->getColumn(2);
                if (!date.isText())
                    continue;
                const char *dateBytes = date.getText();
                const QByteArrayView storedDate(dateBytes, date.getBytes());
                // m_any is checked because m_lastDate starts empty: without it, a first row whose
                // stored date is the empty string would be skipped as a repeat.
                if (m_any && storedDate == m_lastDate)
                    continue; // a later row of the same date
                // The date is copied because storedDate views the statement's memory, which the
                // next step replaces.
                m_lastDate = storedDate.toByteArray();
                m_any = true;
                m_current = storedValueOf(*m_query, storedDate);
                return true;
            }
            return false;
        },
        StoreText::tr("cannot read the diary table"), &m_db);
}

void forEachFirstOfDate(Diary &diary, const std::function<void(const StoredValue &)> &visit)
{
    FirstRowsByDate rows(diary);
    while (rows.next())
        visit(rows.current());
}

// Only the listed days are visited, in the list's order; a day with no row is passed over. The
// visit gets the requested bytes as the stored date, and a day listed twice is visited twice.
void forEachFirstOfDate(Diary &diary, const QList<QByteArray> &days,
                        const std::function<void(const StoredValue &)> &visit)
{
    SQLite::Database &db = diary.connection();
    withStoreErrors(
        [&] {
            SQLite::Statement query(db, DiaryFormat::selectRows(DiaryFormat::RowPick::FirstOfDate));
            for (const QByteArray &day : days) {
                query.reset();
                query.bind(1, day.toStdString());
                if (query.executeStep())
                    visit(storedValueOf(query, day));
            }
        },
        StoreText::tr("cannot read the diary table"), &db);
}

qint64 count(Diary &diary)
{
    SQLite::Database &db = diary.connection();
    return withStoreErrors([&] { return db.execAndGet(DiaryFormat::countRows()).getInt64(); },
                           StoreText::tr("cannot read the diary table"), &db);
}

namespace {

// Unlike the views above, this copies the bytes. NULL gives nullopt, a BLOB its raw bytes, and a
// number its text form.
StoredDate storedDateOf(const SQLite::Column &date)
{
    if (date.isNull())
        return std::nullopt;
    if (date.isBlob())
        return QByteArray(static_cast<const char *>(date.getBlob()), date.getBytes());
    const char *text = date.getText(); // before getBytes: the count is then of the text
    return QByteArray(text, date.getBytes());
}

// An absent date binds SQL NULL.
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
void bindText(SQLite::Statement &statement, int index, const std::optional<QByteArray> &text, const StoredDate &date,
              const DataKey::Access *access)
{
    if (!text) {
        statement.bind(index);
    } else if (access) {
        // A row without a date is sealed against empty bytes, which is what openText reads back as
        // storedDate for a NULL date, so the text still opens.
        const QByteArray sealed = EntrySeal::seal(*access, *text, date.value_or(QByteArray()));
        statement.bind(index, sealed.constData(), static_cast<int>(sealed.size()));
    } else {
        statement.bind(index, text->toStdString()); // as text: the pointer form would bind a blob
    }
}

// Steps the query once; no row gives nullopt. The text is copied out of the statement's memory so
// that the Row outlives the next step. A planted text is refused rather than returned.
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
SQLite::Statement &prepared(std::optional<SQLite::Statement> &statement, SQLite::Database &db, const std::string &sql)
{
    // Statements are reset and their bindings cleared on every use, so a value bound for one call
    // never reaches the next.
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
            // Reads only the row number and the date (columns 0 and 1 of this query). The text is
            // left unread, so the Row's text stays nullopt. Without a day, the first row of the
            // whole table is given.
            SQLite::Statement query(db, DiaryFormat::firstRowNumber(day.has_value()));
            if (day)
                query.bind(1, day->stored().toStdString());
            if (!query.executeStep())
                return std::nullopt;
            return Row{query.getColumn(0).getInt64(), storedDateOf(query.getColumn(1)), std::nullopt};
        },
        StoreText::tr("cannot read the diary table"), &db);
}

// Each statement is prepared on its first use through prepared(). Writer holds this struct through
// a pointer, so its defaulted move carries the prepared statements along.
struct Writer::Statements
{
    std::optional<SQLite::Statement> firstOf;
    std::optional<SQLite::Statement> read;
    std::optional<SQLite::Statement> insert;
    std::optional<SQLite::Statement> update;
    std::optional<SQLite::Statement> remove;
    std::optional<SQLite::Statement> firstOfDate;
    std::optional<SQLite::Statement> dateOfRow;
    std::optional<SQLite::Statement> firstOfStored;
    std::optional<ChangeRecord::Keeper> changes; // made at the first change
    std::optional<bool> everySealed;             // read once, at the first row read
    // The key opened once for all the rows a writer seals and reads (an
    // import's many), rather than once per text.
    std::optional<DataKey::Access> access;
};

namespace {

// The header flag is read only once per writer. A change to it after that first read is not seen
// by this writer.
bool everySealedOnce(std::optional<bool> &known, SQLite::Database &db)
{
    if (!known)
        known = DiaryFormat::everyTextSealed(db);
    return *known;
}

// Returns nullptr when the writer has no key, so texts are then bound and read in the clear.
const DataKey::Access *accessOnce(std::optional<DataKey::Access> &access, const DataKey *key)
{
    if (key && !access)
        access.emplace(*key);
    return access ? &*access : nullptr;
}

} // namespace

// The key is not copied: it is used again at each seal, read and change record, so it must outlive
// the writer.
Writer::Writer(Diary &diary, const DataKey *key)
    : m_diary(diary), m_key(key), m_statements(std::make_unique<Statements>())
{ }

Writer::Writer(Writer &&other) noexcept = default;
Writer::~Writer() = default;

std::optional<Row> Writer::firstOf(const EntryDate &date)
{
    return withStoreErrors(
        [&] {
            SQLite::Statement &lookup = prepared(m_statements->firstOf, m_diary.connection(),
                                                 DiaryFormat::selectRows(DiaryFormat::RowPick::FirstOfDate));
            lookup.bind(1, date.stored().toStdString());
            return rowOf(lookup, accessOnce(m_statements->access, m_key),
                         everySealedOnce(m_statements->everySealed, m_diary.connection()));
        },
        {}, &m_diary.connection());
}

std::optional<Row> Writer::read(qint64 row)
{
    return withStoreErrors(
        [&] {
            SQLite::Statement &query = prepared(m_statements->read, m_diary.connection(),
                                                DiaryFormat::selectRows(DiaryFormat::RowPick::ByRowNumber));
            query.bind(1, static_cast<int64_t>(row));
            return rowOf(query, accessOnce(m_statements->access, m_key),
                         everySealedOnce(m_statements->everySealed, m_diary.connection()));
        },
        {}, &m_diary.connection());
}

namespace {

// A change of a row and of its day's record together: inside the caller's
// transaction, or in one of its own when the caller holds none.
class OneChange
{
public:
    // When autocommit is on, no transaction is open, and the change takes one of its own. Inside
    // the caller's transaction, commit does nothing and the caller's commit or rollback decides.
    // An own transaction left uncommitted, as when an exception leaves early, is rolled back by
    // its guard.
    explicit OneChange(Diary &diary)
    {
        if (sqlite3_get_autocommit(diary.connection().getHandle()) != 0)
            m_own.emplace(diary);
    }
    void commit()
    {
        if (m_own)
            m_own->commit();
    }

private:
    std::optional<Diary::Transaction> m_own;
};

} // namespace

// Gives only the number of the day's first row; no text is read, so it never fails on a sealed or
// planted text.
std::optional<qint64> Writer::firstRowOf(const QByteArray &date)
{
    SQLite::Statement &query = prepared(m_statements->firstOfDate, m_diary.connection(), DiaryFormat::firstRowOfDate());
    query.bind(1, date.toStdString());
    if (!query.executeStep())
        return std::nullopt;
    return query.getColumn(0).getInt64();
}

ChangeRecord::Keeper &Writer::changes()
{
    if (!m_statements->changes)
        m_statements->changes.emplace(m_diary, m_key);
    return *m_statements->changes;
}

// Any failure to read the old text, including a missing key, yields nullopt (not known) rather
// than an error, so the change it precedes can still go ahead.
std::optional<QByteArray> Writer::digestOfRow(qint64 row)
{
    try {
        const std::optional<Row> found = read(row);
        if (found)
            return changes().digest().of(found->text ? std::optional<QByteArrayView>(*found->text) : std::nullopt);
    } catch (const StoreError &) {
        // Damaged, planted or sealed without a key here: not known.
    }
    return std::nullopt;
}

// Only a dated row that is its day's first row is the day's entry. With rows 7 and 9 on one day,
// changing 9 gives nullopt and changing 7 gives a DayBefore. It must run before the change, since
// the previous digest is taken from the old text and only when the day has no record yet.
std::optional<Writer::DayBefore> Writer::dayBefore(const StoredDate &date, qint64 row)
{
    if (!date || firstRowOf(*date) != row)
        return std::nullopt;
    DayBefore before{changes().current(*date), std::nullopt};
    if (!before.record)
        before.previous = digestOfRow(row);
    return before;
}

void Writer::recordDay(const QByteArray &date, const std::optional<ChangeRecord::Record> &before,
                       const std::optional<QByteArray> &previous)
{
    // Records the day from its new first row. With no row left, the day is recorded as gone. With
    // a row whose text cannot be read, Row{} marks it present and the digest stays unknown.
    std::optional<Row> first;
    bool known = true;
    SQLite::Statement &query = prepared(m_statements->firstOfStored, m_diary.connection(),
                                        DiaryFormat::selectRows(DiaryFormat::RowPick::FirstOfDate));
    query.bind(1, date.toStdString());
    try {
        first = rowOf(query, accessOnce(m_statements->access, m_key),
                      everySealedOnce(m_statements->everySealed, m_diary.connection()));
    } catch (const StoreError &) {
        known = false; // the day's first row is there, but its text cannot be read
        first = Row{};
    }
    std::optional<QByteArray> digest;
    if (first && known)
        digest = changes().digest().of(first->text ? std::optional<QByteArrayView>(*first->text) : std::nullopt);
    changes().changed(date, before, previous, first.has_value(), digest);
}

qint64 Writer::add(const StoredDate &date, const std::optional<QByteArray> &text)
{
    return withStoreErrors(
        [&] {
            OneChange change(m_diary);
            // Only a day's first row is its entry: a second row of a day changes no record.
            const bool dayIsNew = date && !firstRowOf(*date);
            std::optional<ChangeRecord::Record> before;
            if (dayIsNew)
                before = changes().current(*date);
            SQLite::Statement &insert = prepared(m_statements->insert, m_diary.connection(), DiaryFormat::insertRow());
            bindText(insert, 1, text, date, accessOnce(m_statements->access, m_key));
            bindDate(insert, 2, date);
            insert.exec();
            // The row number of this insert, taken on the same connection right after exec.
            const qint64 row = m_diary.connection().getLastInsertRowid();
            if (dayIsNew)
                changes().changed(*date, before, ChangeRecord::TextDigest::absent(), true,
                                  changes().digest().of(text ? std::optional<QByteArrayView>(*text) : std::nullopt));
            change.commit();
            return row;
        },
        {}, &m_diary.connection());
}

qint64 Writer::add(const EntryDate &date, const std::optional<QByteArray> &text)
{
    // The date is stored as the UTF-8 bytes of its stored form.
    return add(StoredDate(date.stored().toUtf8()), text);
}

void Writer::setText(qint64 row, const StoredDate &date, const std::optional<QByteArray> &text)
{
    const int changed = withStoreErrors(
        [&] {
            OneChange change(m_diary);
            // Taken before the update, while the old text is still in the row.
            const std::optional<DayBefore> day = dayBefore(date, row);
            SQLite::Statement &update
                = prepared(m_statements->update, m_diary.connection(), DiaryFormat::setTextIfDateIs());
            bindText(update, 1, text, date, accessOnce(m_statements->access, m_key));
            update.bind(2, static_cast<int64_t>(row));
            // The update matches only while the row still has this date, so a row whose date
            // changed since it was read is left alone.
            bindDate(update, 3, date);
            const int rows = update.exec();
            if (rows == 0)
                return rows; // rolled back: nothing was written
            if (day)
                changes().changed(*date, day->record, day->previous, true,
                                  changes().digest().of(text ? std::optional<QByteArrayView>(*text) : std::nullopt));
            change.commit();
            return rows;
        },
        {}, &m_diary.connection());
    // Raised only after the change is over, and with no change record written, when the row is
    // gone or has another date.
    if (changed == 0)
        throw StoreError(StoreError::NoCurrentRow, StoreText::tr("The entry's row is gone, or has another date now."));
}

void Writer::remove(qint64 row)
{
    withStoreErrors(
        [&] {
            OneChange change(m_diary);
            SQLite::Statement &dateQuery
                = prepared(m_statements->dateOfRow, m_diary.connection(), DiaryFormat::dateOfRow());
            dateQuery.bind(1, static_cast<int64_t>(row));
            StoredDate date;
            // Only a TEXT date names a day. A missing row, or a date that is NULL, a BLOB or a
            // number, leaves the date empty, so no record is touched and the delete goes ahead
            // alone.
            if (dateQuery.executeStep()) {
                const SQLite::Column stored = dateQuery.getColumn(0);
                if (stored.isText())
                    date = storedDateOf(stored);
            }
            const std::optional<DayBefore> day = dayBefore(date, row);
            SQLite::Statement &remove = prepared(m_statements->remove, m_diary.connection(), DiaryFormat::deleteRow());
            remove.bind(1, static_cast<int64_t>(row));
            remove.exec();
            // The day's next row, if any, is its entry now.
            if (day)
                recordDay(*date, day->record, day->previous);
            change.commit();
        },
        {}, &m_diary.connection());
}

} // namespace DiaryEntries
