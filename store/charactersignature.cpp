// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/charactersignature.h"

#include <cstring>

CharacterSignature CharacterSignature::from(const unsigned char *bytes)
{
    CharacterSignature signature;
    // Copies exactly Bytes bytes straight into the sixteen 64-bit words in host byte order, the
    // same layout writeTo gives back, so a signature written and read on one machine returns bit
    // for bit.
    std::memcpy(signature.m_bits.data(), bytes, Bytes);
    return signature;
}

void CharacterSignature::writeTo(unsigned char *bytes) const
{
    std::memcpy(bytes, m_bits.data(), Bytes);
}

static_assert(CharacterSignature::Bytes * 8 == 1024);

void CharacterSignature::add(QByteArrayView utf8)
{
    // Holds the bytes of the character being read; mark() folds it into a bit and starts it again
    // at zero.
    std::uint32_t hash = 0;
    bool inCharacter = false;
    const auto mark = [&] {
        // Fibonacci hashing: the product's top ten bits pick one of 1,024.
        const std::uint32_t bit = (hash * 2654435761u) >> 22;
        m_bits[bit / 64] |= std::uint64_t(1) << (bit % 64);
        hash = 0;
    };
    for (const char c : utf8) {
        auto byte = static_cast<unsigned char>(c);
        // A byte that does not continue a character ends the one before.
        if ((byte & 0xC0) != 0x80 && inCharacter)
            mark();
        // Only ASCII A to Z fold to lower case; other letters keep their bytes, so their two cases
        // set different bits.
        if (byte >= 'A' && byte <= 'Z')
            byte = static_cast<unsigned char>(byte - 'A' + 'a');
        // Each byte adds one more than itself, so even a zero byte changes the hash: "a" alone
        // gives 0 * 257 + 97 + 1 = 98.
        hash = hash * 257 + byte + 1;
        inCharacter = true;
    }
    // No later lead byte ends the last character, so it is marked here; an empty text marks
    // nothing and sets no bit.
    if (inCharacter)
        mark();
}

bool CharacterSignature::holds(const CharacterSignature &wanted) const
{
    for (std::size_t i = 0; i < m_bits.size(); ++i) {
        // One wanted bit missing here rules the text out; an empty wanted signature is held by
        // every signature.
        if ((m_bits[i] & wanted.m_bits[i]) != wanted.m_bits[i])
            return false;
    }
    return true;
}
