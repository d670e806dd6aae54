// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diaryformat.h"

#include "store/diary.h"

#include "store/keyenvelope.h"
#include "store/sqliteerror.h"
#include "store/storetext.h"

#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace DiaryFormat {

namespace {

// Turns a built statement into the UTF-8 bytes that SQLite's wrapper takes; every statement text
// below passes through here.
std::string sql(const QString &text)
{
    return text.toStdString();
}

// The lowest bit of user_version, set by recordEveryTextSealed; countWindowSave rewrites only the
// bits above it and so keeps it.
constexpr int EveryTextSealedBit = 1;
// The count of the windows' saves lives above the releases' flag bits, in
// bits 8 to 30, so the header stays a positive number.
constexpr int WindowSavesShift = 8;
// Twenty-three ones: shifted by 8, the count fills bits 8 to 30 and never touches bit 31, the sign
// bit of the signed header field.
constexpr quint32 WindowSavesMask = 0x7FFFFF;

// The cast keeps the bits of a negative header value, so -1 reads back as 0xFFFFFFFF; 0 means the
// diary has no identity yet.
quint32 readIdentity(SQLite::Database &db)
{
    // The header field is a signed 32-bit number to the engine.
    return quint32(db.execAndGet("PRAGMA application_id").getInt());
}

quint32 setNewIdentity(SQLite::Database &db)
{
    quint32 id = 0;
    while (id == 0)
        id = QRandomGenerator::system()->generate();
    db.exec("PRAGMA application_id = " + std::to_string(qint32(id)));
    return id;
}

// A table or an index of that name, in any letter case, as SQLite's names go.
bool hasSchemaEntry(SQLite::Database &db, const char *type, const char *name)
{
    // Runs inside withStoreErrors with no description of its own, as each reading function here
    // does.
    return withStoreErrors(
        [&] {
            // Type and name are bound, not spliced into the text, so a name needs no quoting;
            // executeStep is true as soon as one matching entry exists.
            SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE");
            query.bind(1, type);
            query.bind(2, name);
            return query.executeStep();
        },
        {}, &db);
}

} // namespace

QString entriesQuery()
{
    // For example, this gives "select * from yz".
    return QStringLiteral("select * from %1").arg(QLatin1String(EntryTable));
}

QString dayQuery(const QString &dayText, FieldSpelling spelling)
{
    // The day text is put into the query as it is, between '#' signs; with D as the day, Bracketed
    // gives "select * from yz where [date]=#D#".
    const QString field = spelling == FieldSpelling::Bracketed ? u'[' + QLatin1String(DateField) + u']'
                                                               : QString::fromLatin1(DateField);
    return entriesQuery() + QStringLiteral(" where %1=#").arg(field) + dayText + u'#';
}

QString passwordQuery()
{
    return QStringLiteral("select * from %1").arg(QLatin1String(PasswordTable));
}

namespace {

// The entry table's names, for the statements below: {table}, {text} and
// {date}. (QString::arg would renumber a text that leaves a number out.)
std::string entrySql(QString text)
{
    // Replaces every placeholder with the plain name. The names hold no braces, so the order of
    // the three replacements does not matter: "DELETE FROM {table} WHERE rowid = ?" becomes
    // "DELETE FROM yz WHERE rowid = ?".
    return sql(text.replace(QLatin1String("{table}"), QLatin1String(EntryTable))
                   .replace(QLatin1String("{text}"), QLatin1String(TextField))
                   .replace(QLatin1String("{date}"), QLatin1String(DateField)));
}

} // namespace

std::string selectRows(RowPick pick)
{
    // The clause follows "FROM {table} " and may hold WHERE, ORDER BY and LIMIT; its placeholders
    // are filled in by entrySql together with the rest.
    QString where;
    switch (pick) {
    case RowPick::All:
        break;
    case RowPick::ByRowNumber:
        where = QStringLiteral("WHERE rowid = ?");
        break;
    case RowPick::RowRange:
        where = QStringLiteral("WHERE rowid BETWEEN ? AND ?");
        break;
    case RowPick::FirstOfDate:
        where = QStringLiteral("WHERE {date} = ? ORDER BY rowid LIMIT 1");
        break;
    case RowPick::OneDate:
        where = QStringLiteral("WHERE {date} = ? ORDER BY rowid");
        break;
    case RowPick::OneDateNewest:
        where = QStringLiteral("WHERE {date} = ? ORDER BY rowid DESC");
        break;
    case RowPick::ByDate:
        where = QStringLiteral("ORDER BY typeof({date}) = 'blob', {date}, rowid");
        break;
    case RowPick::InRowOrder:
        where = QStringLiteral("ORDER BY rowid");
        break;
    case RowPick::NewestDaysFirst:
        where = QStringLiteral("WHERE typeof({date}) = 'text' ORDER BY {date} DESC, rowid DESC");
        break;
    }
    return entrySql(QStringLiteral("SELECT rowid, {text}, {date} FROM {table} ") + where);
}

std::string insertRow()
{
    return entrySql(QStringLiteral("INSERT INTO {table} ({text}, {date}) VALUES (?, ?)"));
}
std::string setTextIfDateIs()
{
    // IS rather than = lets a NULL given as ?3 match a row whose date is NULL; a row whose date
    // differs from ?3 is left unchanged.
    return entrySql(QStringLiteral("UPDATE {table} SET {text} = ? WHERE rowid = ? AND {date} IS ?"));
}
std::string setText()
{
    return entrySql(QStringLiteral("UPDATE {table} SET {text} = ? WHERE rowid = ?"));
}
std::string deleteRow()
{
    return entrySql(QStringLiteral("DELETE FROM {table} WHERE rowid = ?"));
}
std::string countRows()
{
    return entrySql(QStringLiteral("SELECT count(*) FROM {table}"));
}
std::string rowNumberRange()
{
    return entrySql(QStringLiteral("SELECT min(rowid), max(rowid) FROM {table}"));
}

std::string firstRowNumber(bool ofOneDate)
{
    // With ofOneDate true this gives "SELECT rowid, date FROM yz WHERE date = ? ORDER BY rowid
    // LIMIT 1".
    return entrySql(QStringLiteral("SELECT rowid, {date} FROM {table} ")
                    + (ofOneDate ? QStringLiteral("WHERE {date} = ? ") : QString())
                    + QStringLiteral("ORDER BY rowid LIMIT 1"));
}

std::string datesBetween()
{
    // BETWEEN includes both bounds, and the dates compare as text, so the order is that of their
    // stored spelling.
    return entrySql(QStringLiteral(
        "SELECT {date} FROM {table} WHERE typeof({date}) = 'text' AND {date} BETWEEN ? AND ? ORDER BY {date}"));
}

std::string datesBeyond(Beyond direction)
{
    return entrySql(
        direction == Beyond::Later
            ? QStringLiteral(
                "SELECT {date} FROM {table} WHERE typeof({date}) = 'text' AND {date} > ? ORDER BY {date} ASC")
            : QStringLiteral(
                "SELECT {date} FROM {table} WHERE typeof({date}) = 'text' AND {date} < ? ORDER BY {date} DESC"));
}

std::string earliestDate()
{
    return entrySql(QStringLiteral("SELECT min({date}) FROM {table} WHERE typeof({date}) = 'text'"));
}

std::string crowdedDays()
{
    // The inner query keeps one row for each text date that matches the LIKE pattern and has more
    // than one row; the outer count counts dates, not rows. Three rows on one matching date and
    // one row on another give 1.
    return entrySql(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM {table} WHERE typeof({date}) = 'text' "
                                   "AND {date} LIKE ? GROUP BY {date} HAVING count(*) > 1)"));
}

namespace {

std::string changeSql(QString text)
{
    // Does for the change table what entrySql does for the entry table.
    return sql(text.replace(QLatin1String("{changes}"), QLatin1String(ChangeTable)));
}

} // namespace

std::string createChangeTable()
{
    // Without a row number: the day is the key, and a diary of many years
    // keeps no second index of it.
    return changeSql(QStringLiteral("CREATE TABLE IF NOT EXISTS {changes} (day TEXT PRIMARY KEY, written INTEGER "
                                    "NOT NULL, machine INTEGER NOT NULL, hash BLOB, agreed BLOB, deleted INTEGER "
                                    "NOT NULL DEFAULT 0) WITHOUT ROWID"));
}
std::string selectChange()
{
    return changeSql(QStringLiteral("SELECT written, machine, hash, agreed, deleted FROM {changes} WHERE day = ?"));
}
std::string selectChanges()
{
    return changeSql(QStringLiteral("SELECT day, written, machine, hash, agreed, deleted FROM {changes} ORDER BY day"));
}
std::string putChange()
{
    // day is the primary key, so a record for a day that already has one replaces it: one row per
    // day.
    return changeSql(QStringLiteral(
        "INSERT OR REPLACE INTO {changes} (day, written, machine, hash, agreed, deleted) VALUES (?, ?, ?, ?, ?, ?)"));
}
std::string setChangeDigests()
{
    return changeSql(QStringLiteral("UPDATE {changes} SET hash = ?, agreed = ? WHERE day = ?"));
}
std::string pruneTombstones()
{
    // Removes only tombstones older than ?1; a live day's record stays whatever its age.
    return changeSql(QStringLiteral("DELETE FROM {changes} WHERE deleted <> 0 AND written < ?"));
}
std::string firstRowOfDate()
{
    return entrySql(QStringLiteral("SELECT rowid FROM {table} WHERE {date} = ? ORDER BY rowid LIMIT 1"));
}
std::string dateOfRow()
{
    return entrySql(QStringLiteral("SELECT {date} FROM {table} WHERE rowid = ?"));
}

void createTables(SQLite::Database &db, const QString &storedPassword)
{
    // The identity is set first, then the tables, the index and the password row, all in the
    // caller's transaction.
    setNewIdentity(db);
    // id INTEGER PRIMARY KEY is SQLite's rowid, which the statements above address by that name.
    db.exec(sql(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, %2 TEXT, %3 DATETIME)")
                    .arg(QLatin1String(EntryTable), QLatin1String(TextField), QLatin1String(DateField))));
    db.exec(sql(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                    .arg(QLatin1String(DateIndex), QLatin1String(EntryTable), QLatin1String(DateField))));
    db.exec(sql(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, %2 TEXT)")
                    .arg(QLatin1String(PasswordTable), QLatin1String(PasswordField))));
    SQLite::Statement insert(db,
                             sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                                     .arg(QLatin1String(PasswordTable), QLatin1String(PasswordField))));
    insert.bind(1, storedPassword.toStdString());
    insert.exec();
    // A diary made sealed holds no text in the clear from its first day.
    if (KeyEnvelope::isEnvelope(storedPassword))
        recordEveryTextSealed(db);
}

bool everyTextSealed(SQLite::Database &db)
{
    const std::optional<PasswordRow> row = readPasswordRow(db);
    // Only a non-Null text that is an envelope counts: no row, a Null field (an invalid QVariant)
    // or a hash gives false, and the header bit is not read.
    return row && row->stored.typeId() == QMetaType::QString && KeyEnvelope::isEnvelope(row->stored.toString());
}

void recordEveryTextSealed(SQLite::Database &db)
{
    withStoreErrors(
        [&] {
            // The header is written only when the bit is still clear, and the OR keeps the save
            // count above it.
            const int version = db.execAndGet("PRAGMA user_version").getInt();
            if ((version & EveryTextSealedBit) == 0)
                db.exec("PRAGMA user_version = " + std::to_string(version | EveryTextSealedBit));
        },
        {}, &db);
}

std::optional<PasswordRow> readPasswordRow(SQLite::Database &db)
{
    return withStoreErrors(
        [&]() -> std::optional<PasswordRow> {
            // Ordered by rowid, so the row read is the one with the least number, the same row
            // writePassword changes.
            SQLite::Statement query(db,
                                    sql(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                            .arg(QLatin1String(PasswordField), QLatin1String(PasswordTable))));
            if (!query.executeStep())
                return std::nullopt;
            PasswordRow row;
            const SQLite::Column pass = query.getColumn(0);
            if (!pass.isNull()) {
                const char *text = pass.getText();
                // The byte count bounds the text instead of the first NUL byte; a Null field
                // leaves stored invalid.
                row.stored = QString::fromUtf8(text, pass.getBytes());
            }
            // A second step only to learn whether another row follows; its value is never read.
            row.moreRows = query.executeStep();
            return row;
        },
        {}, &db);
}

std::optional<qint64> firstPasswordRow(SQLite::Database &db)
{
    return withStoreErrors(
        [&]() -> std::optional<qint64> {
            SQLite::Statement query(
                db,
                sql(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1").arg(QLatin1String(PasswordTable))));
            if (!query.executeStep())
                return std::nullopt;
            return query.getColumn(0).getInt64();
        },
        {}, &db);
}

void writePassword(SQLite::Database &db, const QString &storedPassword)
{
    withStoreErrors(
        [&] {
            SQLite::Statement update(
                db,
                sql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT min(rowid) FROM %1)")
                        .arg(QLatin1String(PasswordTable), QLatin1String(PasswordField))));
            update.bind(1, storedPassword.toStdString());
            update.exec();
        },
        {}, &db);
}

bool hasTable(SQLite::Database &db, const char *table)
{
    return hasSchemaEntry(db, "table", table);
}

bool hasField(SQLite::Database &db, const char *table, const char *field)
{
    return withStoreErrors(
        [&] {
            SQLite::Statement query(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE");
            query.bind(1, table);
            query.bind(2, field);
            return query.executeStep();
        },
        {}, &db);
}

bool hasDateIndex(SQLite::Database &db)
{
    return hasSchemaEntry(db, "index", DateIndex);
}

quint32 windowSaves(SQLite::Database &db)
{
    // A user_version of 0x301 gives (0x301 >> 8) & mask = 3 saves; the low byte, the sealed flag
    // among it, is ignored.
    return withStoreErrors(
        [&] { return (quint32(db.execAndGet("PRAGMA user_version").getInt()) >> WindowSavesShift) & WindowSavesMask; },
        {}, &db);
}

void countWindowSave(SQLite::Database &db)
{
    withStoreErrors(
        [&] {
            const quint32 version = quint32(db.execAndGet("PRAGMA user_version").getInt());
            // When the count is full it wraps to 0: with 0x7FFFFF01, 0x7FFFFF + 1 = 0x800000,
            // which the mask turns into 0.
            const quint32 saves = ((version >> WindowSavesShift) + 1) & WindowSavesMask;
            // The bits outside 8 to 30 are kept, so 0x7FFFFF01 becomes 0x00000001 and the sealed
            // bit survives; qint32 writes the same bits as a signed number.
            const quint32 next = (version & ~(WindowSavesMask << WindowSavesShift)) | (saves << WindowSavesShift);
            db.exec("PRAGMA user_version = " + std::to_string(qint32(next)));
        },
        {}, &db);
}

quint32 identity(SQLite::Database &db)
{
    // Only reads: a diary without an identity gives 0 and stays unchanged.
    return withStoreErrors([&] { return readIdentity(db); }, {}, &db);
}

quint32 giveIdentity(SQLite::Database &db)
{
    return withStoreErrors(
        [&] {
            // Returns at once, without a transaction, when the diary already has an identity.
            if (const quint32 id = readIdentity(db))
                return id;
            // Another program may give it one meanwhile: ask again inside the change.
            Diary::Transaction change(db);
            quint32 id = readIdentity(db);
            // A new number is drawn only while the identity read inside the change is still 0.
            if (id == 0)
                id = setNewIdentity(db);
            change.commit();
            return id;
        },
        StoreText::tr("cannot give the diary an identity"), &db);
}

} // namespace DiaryFormat
