// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/password.h"

#include "store/keyenvelope.h"
#include "store/storeerror.h"
#include "store/storetext.h"

#include <sodium.h>

namespace Password {

namespace {

// Argon2id at 7 MiB and 5 passes, one of the equivalent settings recommended
// for password storage; the small memory keeps the program's footprint low.
constexpr unsigned long long OpsLimit = 5;
// In bytes, 7 × 1024 × 1024 = 7,340,032. needsRehash measures stored hashes against this same
// pair, so raising either value makes every older hash ask to be stored anew.
constexpr size_t MemLimit = 7 * 1024 * 1024;

// sodium_init returns 0 the first time, 1 when already started and -1 on failure. Only a negative
// result throws, so every entry point may call this before each use.
void initSodium()
{
    if (sodium_init() < 0)
        throw StoreError(StoreError::PasswordLibrary, StoreText::tr("The password library cannot start."));
}

} // namespace

QString hash(const QString &password)
{
    initSodium();
    // A copy of its own, not const, so that its bytes can be overwritten once the library is done
    // with them.
    QByteArray utf8 = password.toUtf8();
    // The library writes a NUL-terminated text of printable ASCII here, holding the settings, the
    // salt and the hash.
    char out[crypto_pwhash_STRBYTES];
    const int hashed
        = crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), OpsLimit, MemLimit);
    // Wiped before the result is looked at, so the bytes are overwritten on the failing path as
    // well.
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    if (hashed != 0)
        throw StoreError(StoreError::PasswordLibrary,
                         StoreText::tr("Out of memory: the password could not be hashed."));
    // The text is ASCII, so Latin-1 reads it without loss.
    return QString::fromLatin1(out);
}

bool isHash(const QVariant &stored)
{
    // Only the Argon2id prefix counts. A Null value is no hash, so check returns before it reaches
    // the plain comparison.
    return stored.isValid() && stored.toString().startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool isEnvelope(const QVariant &stored)
{
    return stored.isValid() && KeyEnvelope::isEnvelope(stored.toString());
}

Check check(const QVariant &stored, const QString &typed)
{
    // Starts unmatched with no key and no rehash, which is the answer returned for a Null stored
    // value.
    Check result;
    if (!stored.isValid())
        return result;
    const QString text = stored.toString();
    // An envelope is tried first. A match means the password opened it and yielded the key, and
    // needsRehash stays false because the envelope is already its own form.
    if (isEnvelope(stored)) {
        result.key = KeyEnvelope::open(text, typed);
        result.matched = result.key.has_value();
        return result;
    }
    if (!isHash(stored)) {
        // Compared as text, so an empty stored text matches only an empty typed one. Any match
        // asks to be stored anew, as a hash.
        result.matched = text == typed;
        result.needsRehash = result.matched;
        return result;
    }
    initSodium();
    // A hash text is ASCII, so Latin-1 gives its exact bytes.
    const QByteArray hashText = text.toLatin1();
    QByteArray utf8 = typed.toUtf8();
    result.matched
        = crypto_pwhash_str_verify(hashText.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
        == 0;
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    // Asked only after a match, so a wrong password never leads to a rewrite.
    result.needsRehash = result.matched && needsRehash(stored);
    return result;
}

bool needsRehash(const QVariant &stored)
{
    // Nothing to redo for a Null value or an envelope. A value that is no hash is plain text and
    // always needs rehashing.
    if (!stored.isValid() || isEnvelope(stored))
        return false;
    if (!isHash(stored))
        return true;
    initSodium();
    // 1 for weaker settings, -1 for a hash the library cannot read (kept: it
    // opened the diary, so it is not worth risking).
    return crypto_pwhash_str_needs_rehash(stored.toString().toLatin1().constData(), OpsLimit, MemLimit) == 1;
}

} // namespace Password
