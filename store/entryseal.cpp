// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/entryseal.h"

#include "store/storeerror.h"
#include "store/storetext.h"

#include <sodium.h>

namespace EntrySeal {

namespace {

constexpr qsizetype NonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype TagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr qsizetype HeaderSize = 1 + NonceSize;

const unsigned char *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

} // namespace

QByteArray seal(const DataKey::Access &key, QByteArrayView utf8, QByteArrayView storedDate)
{
    // The padded copy of the clear text is wiped before it is freed.
    const size_t padded = (static_cast<size_t>(utf8.size()) / PaddingBlock + 1) * PaddingBlock;
    QByteArray plain(static_cast<qsizetype>(padded), '\0');
    if (!utf8.isEmpty()) // an empty text may have no bytes at all
        memcpy(plain.data(), utf8.data(), static_cast<size_t>(utf8.size()));
    size_t paddedLength = 0;
    if (sodium_pad(&paddedLength, reinterpret_cast<unsigned char *>(plain.data()), static_cast<size_t>(utf8.size()),
                   PaddingBlock, padded)
        != 0)
        throw StoreError(StoreError::PasswordLibrary, StoreText::tr("Cannot encrypt the diary: padding failed."));

    QByteArray out(HeaderSize + static_cast<qsizetype>(paddedLength) + TagSize, '\0');
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    o[0] = Version;
    randombytes_buf(o + 1, NonceSize);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(o + HeaderSize, &written, bytesOf(plain), paddedLength,
                                               bytesOf(storedDate), static_cast<unsigned long long>(storedDate.size()),
                                               nullptr, o + 1, key.bytes());
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    out.truncate(HeaderSize + static_cast<qsizetype>(written));
    return out;
}

bool open(const DataKey::Access &key, QByteArrayView sealed, QByteArrayView storedDate, QByteArray &utf8)
{
    if (sealed.size() < HeaderSize + TagSize + PaddingBlock || static_cast<unsigned char>(sealed[0]) != Version)
        return false;
    const qsizetype cipherSize = sealed.size() - HeaderSize;
    utf8.resize(cipherSize - TagSize);
    unsigned long long length = 0;
    const unsigned char *s = bytesOf(sealed);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(utf8.data()), &length, nullptr, s + HeaderSize,
            static_cast<unsigned long long>(cipherSize), bytesOf(storedDate),
            static_cast<unsigned long long>(storedDate.size()), s + 1, key.bytes())
        != 0) {
        utf8.clear();
        return false;
    }
    // The text is authentic once it has opened, so its padding (a 0x80 and
    // zeros, as sodium_pad writes it) is read back directly: the constant
    // time of sodium_unpad guards only against forged texts, and it cost a
    // third of the opening in a search of every entry.
    qsizetype end = static_cast<qsizetype>(length);
    while (end > 0 && utf8.at(end - 1) == '\0')
        --end;
    if (end == 0 || static_cast<unsigned char>(utf8.at(end - 1)) != 0x80
        || static_cast<qsizetype>(length) - end >= PaddingBlock) {
        utf8.clear();
        return false;
    }
    utf8.truncate(end - 1);
    return true;
}

} // namespace EntrySeal
