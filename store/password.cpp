#include "password.h"

#include "storeerror.h"

#include <sodium.h>

namespace Password {

namespace {

// Argon2id at 7 MiB and 5 passes, one of the equivalent settings recommended
// for password storage; the small memory keeps the program's footprint low.
constexpr unsigned long long OpsLimit = 5;
constexpr size_t MemLimit = 7 * 1024 * 1024;

void initSodium()
{
    if (sodium_init() < 0)
        throw StoreError(StoreError::NotADiary, QStringLiteral("无法初始化密码库。"));
}

} // namespace

QString hash(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          OpsLimit, MemLimit)
        != 0)
        throw StoreError(StoreError::NotADiary, QStringLiteral("内存不足, 无法计算密码。"));
    return QString::fromLatin1(out);
}

bool isHash(const QVariant &stored)
{
    return stored.isValid()
           && stored.toString().startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool matches(const QVariant &stored, const QString &typed)
{
    if (!stored.isValid())
        return false;
    const QString text = stored.toString();
    if (!isHash(stored))
        return text == typed;
    initSodium();
    const QByteArray hashText = text.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
           == 0;
}

} // namespace Password
