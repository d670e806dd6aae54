// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// Another program's SQLite file, read and never written: the companion tool
// imports from it through this, as it reads the diary through the store.
// Every failure throws StoreError with the engine's code.
class OtherDatabase
{
public:
    explicit OtherDatabase(const QString &path);
    ~OtherDatabase();
    OtherDatabase(const OtherDatabase &) = delete;
    OtherDatabase &operator=(const OtherDatabase &) = delete;

    bool hasTable(const char *table);
    bool hasColumn(const char *table, const char *column);

    // The rows of one query, the program's own text, one at a time.
    class Rows
    {
    public:
        Rows(OtherDatabase &database, const char *sql);
        ~Rows();
        Rows(const Rows &) = delete;
        Rows &operator=(const Rows &) = delete;

        bool next();
        bool isNull(int column) const;
        qint64 integer(int column) const;
        // The value's bytes as stored, whatever its type.
        QByteArray bytes(int column) const;

    private:
        OtherDatabase &m_database;
        std::unique_ptr<SQLite::Statement> m_query;
    };

private:
    std::unique_ptr<SQLite::Database> m_db;
};
