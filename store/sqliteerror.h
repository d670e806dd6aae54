// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SQLite's exceptions become StoreError here, so that callers see one error
// type, with SQLite's primary and extended result codes kept apart in its
// engine field. Only the store's own sources include this header.

#include "store/storeerror.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

// The engine's codes for a failure. SQLiteCpp's own checks (a statement that
// gave no row, say) carry -1: the connection then still knows the engine's
// last code, which `db` lets us ask for.
EngineCode engineCode(const SQLite::Exception &e, const SQLite::Database *db = nullptr);

StoreError storeErrorFrom(const SQLite::Exception &e, const QString &context = {},
                          const SQLite::Database *db = nullptr);

template<typename Fn>
auto withStoreErrors(Fn &&fn, const QString &context = {}, const SQLite::Database *db = nullptr) -> decltype(fn())
{
    try {
        return fn();
    } catch (const SQLite::Exception &e) {
        throw storeErrorFrom(e, context, db);
    }
}
