// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/secrettext.h"

#include <sodium.h>

void wipe(QString &text)
{
    // data() on a shared text would copy it first: only a buffer this text
    // holds alone is overwritten, which is every typed password's.
    if (text.isDetached() && !text.isEmpty())
        sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

void wipe(QByteArray &bytes)
{
    if (bytes.isDetached() && !bytes.isEmpty())
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

void wipeShared(QString &text)
{
    // Written through constData(), so that the buffer is not copied first.
    // A text that owns no buffer (capacity 0: a literal, raw data) was never
    // typed, and may lie in read-only memory: it is left alone.
    if (!text.isEmpty() && text.capacity() > 0)
        sodium_memzero(const_cast<QChar *>(text.constData()), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}
