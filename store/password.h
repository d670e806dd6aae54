// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QString>
#include <QVariant>
#include <optional>

// How the diary's password is kept, never as itself: in a sealed diary as the
// envelope of its data key (see KeyEnvelope), in an older diary as an Argon2id
// hash. A stored value that is neither (a diary made by hand) is compared as
// text.
namespace Password {

// The most characters a password box takes: a longer paste is cut there, so
// that a box never has to mask (and a key never to stretch) millions of them.
inline constexpr int MaxTypedLength = 1024;

QString hash(const QString &password);
bool isHash(const QVariant &stored);
bool isEnvelope(const QVariant &stored);

// Exact: letter case counts and nothing is trimmed. A Null stored value
// matches nothing; an empty stored text matches only the empty text.
struct Check
{
    bool matched = false;
    std::optional<DataKey> key; // what the password opened, in a sealed diary
    // Matched, but kept in the clear or hashed with weaker settings than
    // this release uses: the password should be stored anew (see needsRehash).
    bool needsRehash = false;
};
// One look at the stored value answers all three. Throws StoreError:
// EnvelopeDamaged, PasswordLibrary.
Check check(const QVariant &stored, const QString &typed);
inline bool matches(const QVariant &stored, const QString &typed)
{
    return check(stored, typed).matched;
}

// True for a password kept in the clear or hashed with weaker settings than
// this release uses: the next right password should be stored anew.
bool needsRehash(const QVariant &stored);

} // namespace Password
