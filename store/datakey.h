// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>

// A diary's data key: 32 random bytes in libsodium's guarded memory, out of
// reach (no access) while nobody uses it, and wiped when it goes. It is
// moved, and a function that needs it borrows an Access for the time of its
// work; only a thread that may outlive its lender takes a duplicate of its
// own (guarded and wiped the same way).
class DataKey
{
public:
    static constexpr std::size_t Size = 32;

    // A fresh random key. Throws StoreError (PasswordLibrary) when the
    // library cannot start or the guarded memory cannot be had.
    static DataKey random();
    // A key whose bytes `fill` writes (an opened envelope, say).
    template<typename Fill> static DataKey filledBy(Fill &&fill)
    {
        DataKey key;
        key.writeWith([&](unsigned char *bytes) { fill(bytes); });
        return key;
    }

    // A second guarded copy of this key. Throws StoreError (PasswordLibrary).
    DataKey duplicate() const;

    DataKey(DataKey &&other) noexcept;
    DataKey &operator=(DataKey &&other) noexcept;
    DataKey(const DataKey &) = delete;
    DataKey &operator=(const DataKey &) = delete;
    ~DataKey();

    // While an Access lives the key can be read, from any thread; the last
    // one to go makes it unreachable again.
    class Access
    {
    public:
        explicit Access(const DataKey &key);
        ~Access();
        Access(const Access &) = delete;
        Access &operator=(const Access &) = delete;
        const unsigned char *bytes() const;

    private:
        const DataKey &m_key;
    };

private:
    DataKey();
    template<typename Write> void writeWith(Write &&write)
    {
        write(beginWrite());
        endWrite();
    }
    unsigned char *beginWrite();
    void endWrite();

    struct Guard;
    std::unique_ptr<Guard> m_guard;
};
