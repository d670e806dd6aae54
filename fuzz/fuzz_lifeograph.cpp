// SPDX-License-Identifier: GPL-3.0-or-later
// The Lifeograph reader on any bytes: it refuses them with an ExchangeError,
// or hands over entries of calendar days in date order, each day once, their
// texts in UTF-8.
#include "tools/exchange/lifeographformat.h"

#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<EntryDate> last;
    QStringList skipped;
    try {
        LifeographFormat::read(
            bytes, QStringLiteral("fuzz"),
            [&last](ExchangeEntry &&entry) {
                if (!entry.date.day().isValid() || (last && !(*last < entry.date)) || !entry.text
                    || !entry.text->isValidUtf8())
                    std::abort();
                last = entry.date;
            },
            skipped);
    } catch (const ExchangeError &) { }
    return 0;
}
