// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>

// One block of libsodium's guarded memory for what must not lie about in
// the heap: guard pages around it, kept out of core dumps and swap where the
// system allows, unreachable (no access) unless its holder opens it, and
// wiped when it goes. Moved, never copied. Who reads or writes it opens it
// for the time of the work; the holder keeps readers and writers apart.
class GuardedBlock
{
public:
    GuardedBlock() = default;
    // `size` bytes, unreachable. Throws StoreError (PasswordLibrary) when the
    // library cannot start or the memory cannot be had.
    explicit GuardedBlock(std::size_t size);
    GuardedBlock(GuardedBlock &&other) noexcept;
    GuardedBlock &operator=(GuardedBlock &&other) noexcept;
    GuardedBlock(const GuardedBlock &) = delete;
    GuardedBlock &operator=(const GuardedBlock &) = delete;
    ~GuardedBlock();

    std::size_t size() const { return m_size; }
    bool isHeld() const { return m_bytes != nullptr; }
    unsigned char *bytes() const { return m_bytes; }

    void allowReading() const;
    void allowWriting() const;
    void forbidAccess() const;
    // Wipes and gives the memory back now.
    void release();

    // How many blocks are held in the whole program: what a test of the
    // wiping looks at.
    static int heldBlocks() { return s_held.load(); }

private:
    unsigned char *m_bytes = nullptr;
    std::size_t m_size = 0;
    static inline std::atomic<int> s_held = 0;
};
