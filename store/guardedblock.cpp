// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/guardedblock.h"

#include "store/storeerror.h"
#include "store/storetext.h"

#include <sodium.h>
#include <utility>

// Each block starts unreachable, so its holder must call allowReading() or allowWriting() before
// touching bytes() and forbidAccess() once done.
GuardedBlock::GuardedBlock(std::size_t size)
{
    // sodium_init returns 1 when the library has already started, so only a negative result is
    // failure, and every block may call it.
    if (sodium_init() < 0)
        throw StoreError(StoreError::PasswordLibrary, StoreText::tr("The password library cannot start."));
    m_bytes = static_cast<unsigned char *>(sodium_malloc(size));
    if (m_bytes == nullptr)
        throw StoreError(StoreError::PasswordLibrary, StoreText::tr("No guarded memory could be had for the key."));
    m_size = size;
    // Counted only once the memory is had, matching the decrement in release().
    ++s_held;
    forbidAccess();
}

// The source is left empty, so its destructor frees nothing and the block stays counted once.
GuardedBlock::GuardedBlock(GuardedBlock &&other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)), m_size(std::exchange(other.m_size, 0))
{ }

GuardedBlock &GuardedBlock::operator=(GuardedBlock &&other) noexcept
{
    if (this != &other) {
        // The block held until now is wiped and uncounted before the other's is taken over.
        release();
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

GuardedBlock::~GuardedBlock()
{
    release();
}

void GuardedBlock::allowReading() const
{
    if (m_bytes)
        sodium_mprotect_readonly(m_bytes);
}

void GuardedBlock::allowWriting() const
{
    if (m_bytes)
        sodium_mprotect_readwrite(m_bytes);
}

void GuardedBlock::forbidAccess() const
{
    if (m_bytes)
        sodium_mprotect_noaccess(m_bytes);
}

void GuardedBlock::release()
{
    // sodium_free wipes the bytes before it gives the pages back, whatever
    // their protection.
    if (m_bytes) {
        sodium_free(m_bytes);
        m_bytes = nullptr;
        m_size = 0;
        --s_held;
    }
}
