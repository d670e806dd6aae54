// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/sqliteerror.h"

#include <sqlite3.h>

EngineCode engineCode(const SQLite::Exception &e, const SQLite::Database *db)
{
    // An API that returns an extended code still names the primary one in
    // its low byte.
    if (e.getErrorCode() >= 0)
        return EngineCode::sqlite(e.getErrorCode() & 0xff,
                                  e.getExtendedErrorCode() >= 0 ? e.getExtendedErrorCode() : e.getErrorCode());
    // A negative code means the check was SQLiteCpp's own. The connection's last extended code is
    // used unless it shows no failure (OK, ROW or DONE).
    if (db != nullptr) {
        const int code = sqlite3_extended_errcode(db->getHandle());
        if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
            return EngineCode::sqlite(code);
    }
    // With nothing better known, this is a generic SQLite failure, so the kind is still Sqlite and
    // the cause falls to the store's code.
    return EngineCode::sqlite(SQLITE_ERROR);
}

StoreError storeErrorFrom(const SQLite::Exception &e, const QString &context, const SQLite::Database *db)
{
    QString text = QString::fromUtf8(e.what());
    // The result reads as "<context>: <engine words>", for example "cannot read the diary file /x:
    // database is locked".
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return StoreError(engineCode(e, db), text);
}
