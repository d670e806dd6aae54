// SPDX-License-Identifier: GPL-3.0-or-later
// The key envelope's reader on any text. The first byte picks how the rest is
// read: as Latin-1 or UTF-8, and as it is or with the right checksum put in
// place of its last field, so that the fuzzer gets past the checksum to the
// settings and the base64 fields. An envelope the reader takes must be
// canonical: the prefix, "m=<KiB>,t=<passes>" written as the settings read,
// and every base64 field exactly as base64 writes its bytes. The password is
// tried only on envelopes of small Argon2id settings, so no input stalls the
// fuzzer; it opens the seeds and must reject any change to their sealed key.
#include "fuzz/fuzzenvelope.h"
#include "store/keyenvelope.h"
#include "store/storeerror.h"

#include <QStringList>
#include <cstdlib>

namespace {

// The largest Argon2id work an input may ask the fuzzer for.
constexpr unsigned long long FuzzMaxMemoryKiB = 1024;
constexpr unsigned long long FuzzMaxPasses = 4;

bool isCanonical(const QString &envelope, const KeyEnvelope::Settings &settings)
{
    if (!envelope.startsWith(QLatin1String(KeyEnvelope::Prefix)))
        return false;
    const QStringList fields = envelope.mid(qsizetype(sizeof KeyEnvelope::Prefix - 1)).split(u'$');
    if (fields.size() != 5)
        return false;
    if (fields[0] != QStringLiteral("m=%1,t=%2").arg(settings.memoryKiB).arg(settings.passes))
        return false;
    const int sizes[] = {16, 24, 48, 32}; // salt, nonce, sealed key, checksum
    for (int i = 0; i < 4; ++i) {
        const QString &field = fields[i + 1];
        for (QChar c : field) {
            if (c.unicode() > 0x7f)
                return false;
        }
        const QByteArray bytes = QByteArray::fromBase64(field.toLatin1());
        if (bytes.size() != sizes[i] || QString::fromLatin1(bytes.toBase64()) != field)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const char *text = reinterpret_cast<const char *>(data + 1);
    QString envelope
        = (mode & 1) ? QString::fromUtf8(text, qsizetype(size - 1)) : QString::fromLatin1(text, qsizetype(size - 1));
    if (mode & 2)
        envelope = FuzzEnvelope::withChecksum(envelope);

    KeyEnvelope::Settings settings;
    try {
        settings = KeyEnvelope::settingsOf(envelope);
    } catch (const StoreError &error) {
        if (error.number() != StoreError::EnvelopeDamaged)
            std::abort();
        return 0;
    }
    if (!KeyEnvelope::isEnvelope(envelope) || !isCanonical(envelope, settings))
        std::abort();
    if (settings.memoryKiB > FuzzMaxMemoryKiB || settings.passes > FuzzMaxPasses)
        return 0;

    try {
        const std::optional<DataKey> key = KeyEnvelope::open(envelope, FuzzEnvelope::Password);
        // Only the sealed key made with this password opens, and then it is
        // the seeds' key; the password's neighbour never opens it.
        if (key && !FuzzEnvelope::isSeedKey(*key))
            std::abort();
        if (key && KeyEnvelope::open(envelope, FuzzEnvelope::Password + u'x'))
            std::abort();
    } catch (const StoreError &) {
        std::abort(); // settingsOf took it: open must not call it damaged
    }
    return 0;
}
