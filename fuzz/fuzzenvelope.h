// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <cstring>

// What the envelope and entry fuzz targets share: a fixed password and a
// fixed data key (the seeds were made with them), and the envelope's checksum
// worked out anew for an input that asks for it.
namespace FuzzEnvelope {

inline const QString Password = QStringLiteral("fuzz 密码");

inline void fillSeedKey(unsigned char *bytes)
{
    for (std::size_t i = 0; i < DataKey::Size; ++i)
        bytes[i] = static_cast<unsigned char>(0xA5 ^ (i * 29));
}

inline DataKey seedKey()
{
    return DataKey::filledBy(fillSeedKey);
}

inline bool isSeedKey(const DataKey &key)
{
    unsigned char expected[DataKey::Size];
    fillSeedKey(expected);
    const DataKey::Access access(key);
    return std::memcmp(access.bytes(), expected, DataKey::Size) == 0;
}

// `envelope` with its last field replaced by the BLAKE2b-256 checksum of
// everything before it (unkeyed, as the envelope keeps it).
inline QString withChecksum(const QString &envelope)
{
    const qsizetype at = envelope.lastIndexOf(u'$');
    if (at < 0)
        return envelope;
    const QByteArray head = envelope.left(at + 1).toLatin1();
    const QByteArray sum = QCryptographicHash::hash(head, QCryptographicHash::Blake2b_256);
    return envelope.left(at + 1) + QString::fromLatin1(sum.toBase64());
}

} // namespace FuzzEnvelope
