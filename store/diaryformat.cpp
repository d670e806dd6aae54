#include "diaryformat.h"

#include "sqliteerror.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace DiaryFormat {

namespace {

std::string sql(const QString &text) { return text.toStdString(); }

} // namespace

QString entriesQuery()
{
    return QStringLiteral("select * from %1").arg(QLatin1String(EntryTable));
}

QString dayQuery(const QString &dayText, FieldSpelling spelling)
{
    const QString field = spelling == FieldSpelling::Bracketed
                              ? u'[' + QLatin1String(DateField) + u']'
                              : QString::fromLatin1(DateField);
    return entriesQuery() + QStringLiteral(" where %1=#").arg(field) + dayText + u'#';
}

QString passwordQuery()
{
    return QStringLiteral("select * from %1").arg(QLatin1String(PasswordTable));
}

void createTables(SQLite::Database &db, const QString &storedPassword)
{
    db.exec(sql(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, %2 TEXT, %3 DATETIME)")
                    .arg(QLatin1String(EntryTable), QLatin1String(TextField), QLatin1String(DateField))));
    db.exec(sql(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                    .arg(QLatin1String(DateIndex), QLatin1String(EntryTable), QLatin1String(DateField))));
    db.exec(sql(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, %2 TEXT)")
                    .arg(QLatin1String(PasswordTable), QLatin1String(PasswordField))));
    SQLite::Statement insert(db, sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                                         .arg(QLatin1String(PasswordTable), QLatin1String(PasswordField))));
    insert.bind(1, storedPassword.toStdString());
    insert.exec();
}

std::optional<PasswordRow> readPasswordRow(SQLite::Database &db)
{
    return withStoreErrors(
        [&]() -> std::optional<PasswordRow> {
            SQLite::Statement query(db, sql(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                                .arg(QLatin1String(PasswordField), QLatin1String(PasswordTable))));
            if (!query.executeStep())
                return std::nullopt;
            PasswordRow row;
            const SQLite::Column pass = query.getColumn(0);
            if (!pass.isNull()) {
                const char *text = pass.getText();
                row.stored = QString::fromUtf8(text, pass.getBytes());
            }
            row.moreRows = query.executeStep();
            return row;
        },
        {}, &db);
}

void writePassword(SQLite::Database &db, const QString &storedPassword)
{
    withStoreErrors(
        [&] {
            SQLite::Statement update(
                db, sql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT min(rowid) FROM %1)")
                            .arg(QLatin1String(PasswordTable), QLatin1String(PasswordField))));
            update.bind(1, storedPassword.toStdString());
            update.exec();
        },
        {}, &db);
}

bool hasTable(SQLite::Database &db, const char *table)
{
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    query.bind(1, table);
    return query.executeStep();
}

bool hasField(SQLite::Database &db, const char *table, const char *field)
{
    SQLite::Statement query(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE");
    query.bind(1, table);
    query.bind(2, field);
    return query.executeStep();
}

bool hasDateIndex(SQLite::Database &db)
{
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE");
    query.bind(1, DateIndex);
    return query.executeStep();
}

} // namespace DiaryFormat
