// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/datakey.h"

#include "store/guardedblock.h"

#include <cstring>
#include <mutex>
#include <sodium.h>

// The key's size is tied to XChaCha20-Poly1305's key length, so a DataKey can be handed to that
// cipher without a size check at each call.
static_assert(DataKey::Size == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

// Guard keeps the guarded block together with a count of live Access objects behind a mutex, so
// readers on several threads share a single opening of the block.
struct DataKey::Guard
{
    GuardedBlock block{Size};
    std::mutex lock;
    int readers = 0;
};

DataKey::DataKey() : m_guard(std::make_unique<Guard>()) { }

DataKey DataKey::random()
{
    return filledBy([](unsigned char *bytes) { randombytes_buf(bytes, Size); });
}

DataKey DataKey::duplicate() const
{
    // The source bytes are readable only while this Access lives, and the copy goes into a block
    // of its own through filledBy.
    const Access access(*this);
    return filledBy([&](unsigned char *bytes) { std::memcpy(bytes, access.bytes(), Size); });
}

DataKey::DataKey(DataKey &&other) noexcept = default;
// The block wipes the bytes as it goes.
DataKey &DataKey::operator=(DataKey &&other) noexcept = default;
DataKey::~DataKey() = default;

unsigned char *DataKey::beginWrite()
{
    // Writing is allowed only between beginWrite and endWrite; endWrite forbids all access, so a
    // newly filled key stays unreachable until someone takes an Access.
    m_guard->block.allowWriting();
    return m_guard->block.bytes();
}

void DataKey::endWrite()
{
    m_guard->block.forbidAccess();
}

DataKey::Access::Access(const DataKey &key) : m_key(key)
{
    std::lock_guard lock(m_key.m_guard->lock);
    // Only the first reader opens the block: with two Accesses the first moves the count from 0 to
    // 1 and allows reading, the second only moves it to 2.
    if (m_key.m_guard->readers++ == 0)
        m_key.m_guard->block.allowReading();
}

DataKey::Access::~Access()
{
    std::lock_guard lock(m_key.m_guard->lock);
    // Only the last Access to go shuts the block again; earlier ones just lower the count.
    if (--m_key.m_guard->readers == 0)
        m_key.m_guard->block.forbidAccess();
}

const unsigned char *DataKey::Access::bytes() const
{
    return m_key.m_guard->block.bytes();
}
