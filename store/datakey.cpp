// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/datakey.h"

#include "store/storeerror.h"
#include "store/storetext.h"

#include <cstring>
#include <mutex>
#include <sodium.h>

static_assert(DataKey::Size == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

struct DataKey::Guard
{
    unsigned char *bytes = nullptr;
    std::mutex lock;
    int readers = 0;
};

DataKey::DataKey() : m_guard(std::make_unique<Guard>())
{
    if (sodium_init() < 0)
        throw StoreError(StoreError::PasswordLibrary, StoreText::tr("The password library cannot start."));
    m_guard->bytes = static_cast<unsigned char *>(sodium_malloc(Size));
    if (m_guard->bytes == nullptr)
        throw StoreError(StoreError::PasswordLibrary, StoreText::tr("No guarded memory could be had for the key."));
    sodium_mprotect_noaccess(m_guard->bytes);
}

DataKey DataKey::random()
{
    return filledBy([](unsigned char *bytes) { randombytes_buf(bytes, Size); });
}

DataKey DataKey::duplicate() const
{
    const Access access(*this);
    return filledBy([&](unsigned char *bytes) { std::memcpy(bytes, access.bytes(), Size); });
}

DataKey::DataKey(DataKey &&other) noexcept = default;
DataKey &DataKey::operator=(DataKey &&other) noexcept
{
    if (this != &other) {
        if (m_guard && m_guard->bytes)
            sodium_free(m_guard->bytes);
        m_guard = std::move(other.m_guard);
    }
    return *this;
}

DataKey::~DataKey()
{
    // sodium_free wipes the bytes before it gives the pages back.
    if (m_guard && m_guard->bytes)
        sodium_free(m_guard->bytes);
}

unsigned char *DataKey::beginWrite()
{
    sodium_mprotect_readwrite(m_guard->bytes);
    return m_guard->bytes;
}

void DataKey::endWrite()
{
    sodium_mprotect_noaccess(m_guard->bytes);
}

DataKey::Access::Access(const DataKey &key) : m_key(key)
{
    std::lock_guard lock(m_key.m_guard->lock);
    if (m_key.m_guard->readers++ == 0)
        sodium_mprotect_readonly(m_key.m_guard->bytes);
}

DataKey::Access::~Access()
{
    std::lock_guard lock(m_key.m_guard->lock);
    if (--m_key.m_guard->readers == 0)
        sodium_mprotect_noaccess(m_key.m_guard->bytes);
}

const unsigned char *DataKey::Access::bytes() const
{
    return m_key.m_guard->bytes;
}
