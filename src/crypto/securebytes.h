#pragma once

#include <botan/mem_ops.h>
#include <botan/secmem.h>

#include "foundation/hugepages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Bytes that may hold a secret: wiped when freed.
using SecureBytes = Botan::secure_vector<std::uint8_t>;

// Wipes memory when it is freed, as SecureBytes does, but leaves it as it comes when it is
// made or grown: for a buffer filled whole right away (a file read into it), where zeroing
// megabytes first is wasted work. A large one is mapped apart (HugePages::Map): faulted in at
// once, in 2 MiB pages where it can, and given back to the system when freed.
template <typename T>
struct FillFirstAllocator {
    using value_type = T;
    FillFirstAllocator() = default;
    template <typename U>
    FillFirstAllocator(const FillFirstAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= HugePages::kHugePage) {
            if (void* mapped = HugePages::Map(bytes))
                return static_cast<T*>(mapped);
            throw std::bad_alloc();
        }
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        Botan::secure_scrub_memory(p, bytes);
        if (bytes >= HugePages::kHugePage)
            HugePages::Unmap(p, bytes);
        else
            ::operator delete(p);
    }
    // Default-initialised, not value-initialised: no zeroing on resize.
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const FillFirstAllocator<U>&) const noexcept
    {
        return true;
    }
};
using FilledBytes = std::vector<std::uint8_t, FillFirstAllocator<std::uint8_t>>;

// Read-only view of bytes, whatever holds them.
using ByteView = std::span<const std::uint8_t>;

inline ByteView AsBytes(const QByteArray& a)
{
    return {reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size())};
}
inline ByteView AsBytes(std::string_view s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline ByteView AsBytes(const SecureBytes& v) { return {v.data(), v.size()}; }

inline SecureBytes ToSecure(ByteView v) { return SecureBytes(v.begin(), v.end()); }

// Overwrites a buffer that held a secret (QByteArray/QString copies made at an edge).
void SecureWipe(QByteArray& a);
void SecureWipe(QString& s);

// Sets up Botan's pool of locked pages for small secrets, once, before the first secret and
// before any thread: the pool locks its pages one by one, and each change of a page's access
// costs more once other threads run. Its size is 128 KiB, far more than the keys, passphrases and
// decoded passwords a process holds at once (larger buffers are wiped heap memory in any case),
// unless the user set BOTAN_MLOCK_POOL_SIZE; ours is not passed on to the programs we start.
void SetUpSecretPool();
