// SPDX-License-Identifier: GPL-3.0-or-later
#include "sqliteerror.h"

#include <sqlite3.h>

int engineCode(const SQLite::Exception &e, const SQLite::Database *db)
{
    if (e.getExtendedErrorCode() >= 0)
        return e.getExtendedErrorCode();
    if (e.getErrorCode() >= 0)
        return e.getErrorCode();
    if (db != nullptr) {
        const int code = sqlite3_extended_errcode(db->getHandle());
        if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
            return code;
    }
    return SQLITE_ERROR;
}

StoreError storeErrorFrom(const SQLite::Exception &e, const QString &context, const SQLite::Database *db)
{
    QString text = QString::fromUtf8(e.what());
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return StoreError(engineCode(e, db), text);
}
