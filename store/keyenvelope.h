// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QString>
#include <optional>

// The password field of a sealed diary: the diary's data key, sealed under a
// key that Argon2id derives from the password.
//
//   $mossvale$v=1$m=<KiB>,t=<passes>$<salt>$<nonce>$<sealed key>$<checksum>
//
// in standard base64. The Argon2id settings travel with the envelope, so a
// later release can raise them and still open older diaries. The checksum
// (BLAKE2b over everything before it) tells a damaged envelope apart from a
// wrong password.
namespace KeyEnvelope {

inline constexpr char Prefix[] = "$mossvale$v=1$";

struct Settings
{
    unsigned long long passes = 3;
    unsigned long long memoryKiB = 64 * 1024;
};
// What a new envelope uses: at least 64 MiB and 3 passes.
Settings defaultSettings();
// True when `settings` cost less than defaultSettings(), in memory or in
// passes: the key is to be wrapped anew at the next right password.
bool weakerThanDefault(const Settings &settings);
// For the tests: what new envelopes use in this process instead of the
// release's settings (nothing: those again).
void setDefaultSettingsForTesting(std::optional<Settings> settings);

// True when `stored` is (or claims to be) an envelope.
bool isEnvelope(const QString &stored);

// Throws StoreError (PasswordLibrary) when the library or memory fails.
QString make(const QString &password, const DataKey &key, const Settings &settings = defaultSettings());

// The data key, or nothing when the password is wrong. Throws StoreError:
// EnvelopeDamaged for an envelope whose checksum or fields are wrong,
// PasswordLibrary when Argon2id cannot run.
std::optional<DataKey> open(const QString &envelope, const QString &password);

// The envelope's Argon2id settings, for `verify`. Throws EnvelopeDamaged.
Settings settingsOf(const QString &envelope);

} // namespace KeyEnvelope
