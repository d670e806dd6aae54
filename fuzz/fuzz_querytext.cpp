// SPDX-License-Identifier: GPL-3.0-or-later
// The query-text reader on any text under any of a dozen locales: it either
// refuses the text with a StoreError or reads a table and maybe a day; and a
// day it read, written back as the windows write it, is read as the same day.
#include "fuzz/fuzzlocale.h"
#include "store/datetext.h"
#include "store/querytext.h"
#include "store/storeerror.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QLocale locale = FuzzInput::localeOf(data[0]);
    QLocale::setDefault(locale);
    const QString text = FuzzInput::textOf(data + 1, size - 1);

    DiaryQuery query;
    try {
        query = parseQueryText(text);
    } catch (const StoreError &) {
        return 0;
    }
    if (query.table.isEmpty() || (query.day && !query.day->isValid()))
        std::abort();
    if (!query.day || !FuzzInput::isWritableDay(*query.day))
        return 0;

    const QString rebuilt
        = QStringLiteral("select * from %1 where date=#%2#").arg(query.table, DateText::fromDate(*query.day, locale));
    try {
        const DiaryQuery again = parseQueryText(rebuilt);
        if (again.table != query.table || again.day != query.day)
            std::abort();
    } catch (const StoreError &) {
        std::abort();
    }
    return 0;
}
