// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/keyenvelope.h"

#include "store/storeerror.h"
#include "store/storetext.h"

#include <QByteArray>
#include <QRegularExpression>
#include <sodium.h>

namespace KeyEnvelope {

namespace {

// decoded() accepts a field only at exactly these sizes, so each field must carry libsodium's own
// lengths.
constexpr int SaltSize = crypto_pwhash_SALTBYTES;
constexpr int NonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// The sealed key is the data key followed by the cipher's 16-byte Poly1305 tag.
constexpr int SealedKeySize = DataKey::Size + crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int ChecksumSize = crypto_generichash_BYTES;
// Far above what this release writes, far below what would stall the program.
constexpr unsigned long long MaxPasses = 64;
// In KiB, so 4 × 1024 × 1024 KiB is 4 GiB.
constexpr unsigned long long MaxMemoryKiB = 4ULL * 1024 * 1024;

// An envelope taken apart once its checksum, settings and field sizes have been checked.
struct Parsed
{
    QByteArray head; // everything up to the sealed key, bound as additional data
    Settings settings;
    QByteArray salt;
    QByteArray nonce;
    QByteArray sealedKey;
};

// Every fault of the envelope's form comes out as EnvelopeDamaged, kept apart from a wrong
// password, for which open() returns nothing instead.
StoreError damaged(const QString &why)
{
    return StoreError(StoreError::EnvelopeDamaged, StoreText::tr("the diary's key envelope is damaged: %1").arg(why));
}

void initSodium()
{
    if (sodium_init() < 0)
        throw StoreError(StoreError::PasswordLibrary, StoreText::tr("The password library cannot start."));
}

QByteArray base64(const QByteArray &bytes)
{
    return bytes.toBase64();
}

// Unkeyed BLAKE2b with libsodium's default output of 32 bytes.
QByteArray checksumOf(QByteArrayView text)
{
    QByteArray sum(ChecksumSize, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(sum.data()), ChecksumSize,
                       reinterpret_cast<const unsigned char *>(text.data()),
                       static_cast<unsigned long long>(text.size()), nullptr, 0);
    return sum;
}

// Strict base64: bad characters abort, the length must match, and the bytes must encode back to
// the same text, so a spelling with stray padding bits or missing "=" is refused and each field
// has only one accepted form.
std::optional<QByteArray> decoded(const QString &field, int size)
{
    const auto result = QByteArray::fromBase64Encoding(field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.size() != size || base64(result.decoded) != field.toLatin1())
        return std::nullopt;
    return result.decoded;
}

Parsed parse(const QString &envelope)
{
    if (!isEnvelope(envelope))
        throw damaged(StoreText::tr("it does not begin as one"));
    // sizeof counts the closing NUL, hence the minus one; the rest starts at "m=" and splits into
    // settings, salt, nonce, sealed key and checksum.
    const QString rest = envelope.mid(qsizetype(sizeof Prefix - 1));
    const QStringList fields = rest.split(u'$');
    if (fields.size() != 5)
        throw damaged(StoreText::tr("it has the wrong number of fields"));

    // The checksum first: any change anywhere is damage, not a wrong password.
    const int checksumAt = envelope.lastIndexOf(u'$') + 1;
    const auto checksum = decoded(fields[4], ChecksumSize);
    if (!checksum
        || sodium_memcmp(checksum->constData(), checksumOf(envelope.left(checksumAt).toLatin1()).constData(),
                         ChecksumSize)
            != 0)
        throw damaged(StoreText::tr("its checksum does not match"));

    // Anchored at the very end: a "$" would also match before a final newline.
    static const QRegularExpression settingsPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("m=([1-9][0-9]{0,9}),t=([1-9][0-9]{0,3})")));
    // No leading zeros, at most 10 digits of KiB and 4 of passes: 9999999999 × 1024 is about
    // 1.0e13, so neither the parse nor the later multiplication by 1024 can overflow 64 bits.
    const QRegularExpressionMatch m = settingsPattern.match(fields[0]);
    if (!m.hasMatch())
        throw damaged(StoreText::tr("its settings cannot be read"));
    Parsed parsed;
    parsed.settings.memoryKiB = m.captured(1).toULongLong();
    parsed.settings.passes = m.captured(2).toULongLong();
    // Checked before derive() ever runs with them: passes between Argon2id's minimum and 64,
    // memory between its minimum in bytes and 4 GiB.
    if (parsed.settings.passes < crypto_pwhash_argon2id_OPSLIMIT_MIN || parsed.settings.passes > MaxPasses
        || parsed.settings.memoryKiB * 1024 < crypto_pwhash_argon2id_MEMLIMIT_MIN
        || parsed.settings.memoryKiB > MaxMemoryKiB)
        throw damaged(StoreText::tr("its settings are out of range"));

    const auto salt = decoded(fields[1], SaltSize);
    const auto nonce = decoded(fields[2], NonceSize);
    const auto sealedKey = decoded(fields[3], SealedKeySize);
    if (!salt || !nonce || !sealedKey)
        throw damaged(StoreText::tr("a field is not base64"));
    parsed.salt = *salt;
    parsed.nonce = *nonce;
    parsed.sealedKey = *sealedKey;
    // Rebuilt from the fields that matched exactly, this is byte for byte the head make() bound as
    // additional data.
    parsed.head = (QLatin1String(Prefix) + fields[0] + u'$' + fields[1] + u'$' + fields[2] + u'$').toLatin1();
    return parsed;
}

// The key that seals the data key, derived from the password into guarded memory.
DataKey derive(const QString &password, const QByteArray &salt, const Settings &settings)
{
    // crypto_pwhash writes the derived bytes straight into the key's block through filledBy, so
    // they never pass through an ordinary buffer.
    initSodium();
    QByteArray utf8 = password.toUtf8();
    bool derived = false;
    DataKey key = DataKey::filledBy([&](unsigned char *bytes) {
        derived = crypto_pwhash(bytes, DataKey::Size, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                reinterpret_cast<const unsigned char *>(salt.constData()), settings.passes,
                                static_cast<size_t>(settings.memoryKiB * 1024), crypto_pwhash_ALG_ARGON2ID13)
            == 0;
    });
    // The password's UTF-8 copy is wiped whether or not derivation worked, before any throw.
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    if (!derived)
        throw StoreError(StoreError::PasswordLibrary,
                         StoreText::tr("Out of memory: no key could be derived from the password."));
    return key;
}

} // namespace

namespace {
// Set only by setDefaultSettingsForTesting(); empty means Settings{}, 64 MiB and 3 passes.
std::optional<Settings> testSettings;
}

Settings defaultSettings()
{
    return testSettings.value_or(Settings{});
}

bool weakerThanDefault(const Settings &settings)
{
    const Settings current = defaultSettings();
    // Either cost being lower is enough: m=131072,t=2 counts as weaker than the default despite
    // twice the memory.
    return settings.memoryKiB < current.memoryKiB || settings.passes < current.passes;
}

void setDefaultSettingsForTesting(std::optional<Settings> settings)
{
    testSettings = settings;
}

bool isEnvelope(const QString &stored)
{
    // Only the prefix is looked at; parse() checks everything else.
    return stored.startsWith(QLatin1String(Prefix));
}

QString make(const QString &password, const DataKey &key, const Settings &settings)
{
    initSodium();
    // A fresh salt and nonce each time, so wrapping the same key under the same password twice
    // gives two different envelopes.
    QByteArray salt(SaltSize, '\0');
    QByteArray nonce(NonceSize, '\0');
    randombytes_buf(salt.data(), SaltSize);
    randombytes_buf(nonce.data(), NonceSize);
    // Decimal numbers without leading zeros, which is the form the settings pattern in parse()
    // requires.
    const QByteArray head = QByteArray(Prefix) + "m=" + QByteArray::number(settings.memoryKiB)
        + ",t=" + QByteArray::number(settings.passes) + '$' + base64(salt) + '$' + base64(nonce) + '$';

    const DataKey wrapping = derive(password, salt, settings);
    QByteArray sealedKey(SealedKeySize, '\0');
    {
        const DataKey::Access wrap(wrapping);
        const DataKey::Access data(key);
        // The head is bound as additional data, so altering the settings, salt or nonce makes
        // decryption fail; the output is exactly SealedKeySize bytes.
        crypto_aead_xchacha20poly1305_ietf_encrypt(
            reinterpret_cast<unsigned char *>(sealedKey.data()), nullptr, data.bytes(), DataKey::Size,
            reinterpret_cast<const unsigned char *>(head.constData()), static_cast<unsigned long long>(head.size()),
            nullptr, reinterpret_cast<const unsigned char *>(nonce.constData()), wrap.bytes());
    }
    const QByteArray sealedPart = head + base64(sealedKey) + '$';
    // The checksum covers everything up to and including the "$" before it, the same span parse()
    // checks.
    return QString::fromLatin1(sealedPart + base64(checksumOf(sealedPart)));
}

std::optional<DataKey> open(const QString &envelope, const QString &password)
{
    // A damaged envelope throws here, before any Argon2id work is spent.
    const Parsed parsed = parse(envelope);
    const DataKey wrapping = derive(password, parsed.salt, parsed.settings);
    bool opened = false;
    DataKey key = DataKey::filledBy([&](unsigned char *bytes) {
        const DataKey::Access wrap(wrapping);
        // With the checksum already correct, a failed decryption means the password derived a
        // different wrapping key.
        opened = crypto_aead_xchacha20poly1305_ietf_decrypt(
                     bytes, nullptr, nullptr, reinterpret_cast<const unsigned char *>(parsed.sealedKey.constData()),
                     SealedKeySize, reinterpret_cast<const unsigned char *>(parsed.head.constData()),
                     static_cast<unsigned long long>(parsed.head.size()),
                     reinterpret_cast<const unsigned char *>(parsed.nonce.constData()), wrap.bytes())
            == 0;
    });
    if (!opened)
        return std::nullopt;
    return key;
}

// Parses in full, checksum included, so a damaged envelope throws here as well.
Settings settingsOf(const QString &envelope)
{
    return parse(envelope).settings;
}

} // namespace KeyEnvelope
