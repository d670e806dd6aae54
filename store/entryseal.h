// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QByteArray>
#include <QByteArrayView>

// An entry's text in a sealed diary: a version byte, a random 24-byte nonce,
// and the XChaCha20-Poly1305 ciphertext of the UTF-8 text padded to a block
// of 256 bytes, so that the file tells no text's exact length. The row's
// stored date is bound as additional data: a text moved to another day does
// not open.
namespace EntrySeal {

constexpr unsigned char Version = 1;
constexpr int PaddingBlock = 256;

QByteArray seal(const DataKey::Access &key, QByteArrayView utf8, QByteArrayView storedDate);

// Opens a sealed text into `utf8`. False when the seal does not open: damaged,
// altered, moved to another day or sealed under another key.
bool open(const DataKey::Access &key, QByteArrayView sealed, QByteArrayView storedDate, QByteArray &utf8);

} // namespace EntrySeal
