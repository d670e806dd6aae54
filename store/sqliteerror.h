#pragma once

// Private to the store: SQLite's exceptions become StoreError here, so that
// callers see one error type with SQLite's extended result code as its number.

#include "storeerror.h"

#include <SQLiteCpp/Exception.h>

inline StoreError storeErrorFrom(const SQLite::Exception &e, const QString &context = {})
{
    const int code = e.getExtendedErrorCode() >= 0 ? e.getExtendedErrorCode() : e.getErrorCode();
    QString text = QString::fromUtf8(e.what());
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return StoreError(code, text);
}

template<typename Fn>
auto withStoreErrors(Fn &&fn, const QString &context = {}) -> decltype(fn())
{
    try {
        return fn();
    } catch (const SQLite::Exception &e) {
        throw storeErrorFrom(e, context);
    }
}
