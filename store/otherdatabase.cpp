// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/otherdatabase.h"

#include "store/sqliteerror.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// Opened read-only; the path is spelled in the system's file name encoding, and an open failure
// throws StoreError through withStoreErrors.
OtherDatabase::OtherDatabase(const QString &path)
    : m_db(withStoreErrors([&] {
          return std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
      }))
{ }

OtherDatabase::~OtherDatabase() = default;

bool OtherDatabase::hasTable(const char *table)
{
    return withStoreErrors([&] { return m_db->tableExists(table); }, {}, m_db.get());
}

bool OtherDatabase::hasColumn(const char *table, const char *column)
{
    return withStoreErrors(
        [&] {
            SQLite::Statement query(*m_db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
            query.bind(1, table);
            query.bind(2, column);
            return query.executeStep();
        },
        {}, m_db.get());
}

// Keeps a reference to `database`, which must outlive the Rows.
OtherDatabase::Rows::Rows(OtherDatabase &database, const char *sql)
    : m_database(database),
      m_query(withStoreErrors([&] { return std::make_unique<SQLite::Statement>(*database.m_db, sql); }, {},
                              database.m_db.get()))
{ }

OtherDatabase::Rows::~Rows() = default;

// True while a row is at hand and false once the rows are done; the column readers below only work
// after a true.
bool OtherDatabase::Rows::next()
{
    return withStoreErrors([&] { return m_query->executeStep(); }, {}, m_database.m_db.get());
}

bool OtherDatabase::Rows::isNull(int column) const
{
    return m_query->getColumn(column).isNull();
}

qint64 OtherDatabase::Rows::integer(int column) const
{
    return m_query->getColumn(column).getInt64();
}

QByteArray OtherDatabase::Rows::bytes(int column) const
{
    // The column is copied into the QByteArray here, because the blob pointer belongs to the
    // statement and is good only until its next step.
    const SQLite::Column value = m_query->getColumn(column);
    return QByteArray(static_cast<const char *>(value.getBlob()), value.getBytes());
}
