// SPDX-License-Identifier: GPL-3.0-or-later
// Almanah's stored text on any bytes, as a row of either version (the first
// byte chooses): plain text comes out, or an ExchangeError.
#include "tools/exchange/almanahtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int version = 1 + (data[0] & 1);
    const QByteArray content = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        (void)AlmanahText::plainText(content, version, QStringLiteral("fuzz"));
    } catch (const ExchangeError &) { }
    return 0;
}
