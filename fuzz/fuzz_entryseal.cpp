// SPDX-License-Identifier: GPL-3.0-or-later
// The entry opener on any blob and any stored date, with a fixed key. The
// first byte gives the date's length (up to 63 bytes), then come the date and
// the blob. A blob that opens must be a whole number of padding blocks, and
// the text it gives must seal and open again to itself, and not open under
// another date. Then the input itself is sealed as a text under that date:
// it must open to exactly the same bytes.
#include "fuzz/fuzzenvelope.h"
#include "store/entryseal.h"

#include <cstdlib>

namespace {

bool opens(const DataKey::Access &key, QByteArrayView sealed, QByteArrayView date, QByteArray &text)
{
    return EntrySeal::open(key, sealed, date, text);
}

void checkRoundTrip(const DataKey::Access &key, QByteArrayView text, QByteArrayView date)
{
    const QByteArray sealed = EntrySeal::seal(key, text, date);
    const qsizetype overhead = 1 + 24 + 16;
    if ((sealed.size() - overhead) % EntrySeal::PaddingBlock != 0 || sealed.size() - overhead <= text.size())
        std::abort();
    QByteArray back;
    if (!opens(key, sealed, date, back) || back != text)
        std::abort();
    const QByteArray otherDate = date.toByteArray() + 'x';
    if (opens(key, sealed, otherDate, back))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const DataKey key = FuzzEnvelope::seedKey();
    const DataKey::Access access(key);
    const size_t dateSize = std::min<size_t>(data[0] & 63, size - 1);
    const QByteArrayView date(data + 1, qsizetype(dateSize));
    const QByteArrayView blob(data + 1 + dateSize, qsizetype(size - 1 - dateSize));

    QByteArray text;
    if (opens(access, blob, date, text)) {
        if ((blob.size() - 41) % EntrySeal::PaddingBlock != 0)
            std::abort();
        checkRoundTrip(access, text, date);
    } else if (!text.isEmpty()) {
        std::abort(); // nothing of a seal that does not open is handed out
    }
    checkRoundTrip(access, blob, date);
    return 0;
}
