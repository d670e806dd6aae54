// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <array>
#include <cstdint>

// The characters a UTF-8 text holds, each hashed to one of 1,024 bits, ASCII
// letters in lower case: a text whose signature lacks a bit of a word's
// cannot hold the word, and is never searched through. A text of a few
// hundred characters sets about a sixth of the bits, so a word of two
// characters leaves a few texts in a hundred to look at.
class CharacterSignature
{
public:
    static constexpr std::size_t Bytes = 128;

    CharacterSignature() = default;
    explicit CharacterSignature(QByteArrayView utf8) { add(utf8); }
    // Reads one kept in memory (Bytes bytes).
    static CharacterSignature from(const unsigned char *bytes);

    void add(QByteArrayView utf8);
    void writeTo(unsigned char *bytes) const;
    // Whether every bit of `wanted` is set here.
    bool holds(const CharacterSignature &wanted) const;

private:
    std::array<std::uint64_t, Bytes / 8> m_bits{};
};
