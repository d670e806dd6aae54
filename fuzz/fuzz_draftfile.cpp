// SPDX-License-Identifier: GPL-3.0-or-later
// The draft file's reader on any bytes: the first byte says whether the
// diary's key is at hand (its low bit), the rest is the file. Drafts that
// read must be written again, in the clear and sealed, and read back the same.
#include "fuzz/fuzzenvelope.h"
#include "store/draftfile.h"

#include <cstdlib>

namespace {

void checkRoundTrip(const QList<DraftFile::Draft> &drafts, const DataKey *key)
{
    const std::optional<QList<DraftFile::Draft>> back = DraftFile::decode(DraftFile::encode(drafts, key, {}), key, {});
    if (!back || back->size() != drafts.size())
        std::abort();
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        const DraftFile::Draft &a = drafts.at(i);
        const DraftFile::Draft &b = back->at(i);
        if (a.place != b.place || a.day != b.day || a.text != b.text
            || a.typedAt.toUTC().toSecsSinceEpoch() != b.typedAt.toUTC().toSecsSinceEpoch())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const DataKey key = FuzzEnvelope::seedKey();
    const DataKey *at = (data[0] & 1) ? &key : nullptr;
    const std::optional<QList<DraftFile::Draft>> drafts
        = DraftFile::decode(QByteArrayView(data + 1, qsizetype(size - 1)), at, {});
    if (!drafts)
        return 0;
    checkRoundTrip(*drafts, nullptr);
    checkRoundTrip(*drafts, &key);
    return 0;
}
