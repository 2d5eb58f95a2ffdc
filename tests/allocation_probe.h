// Watches the program's C++ allocations, so a test can show that a reader refuses a lying
// header before it allocates and that an import costs memory in proportion to its pixels.
// It replaces the global operator new and delete: include it in one file of a test program;
// other files of that program define QUILLABY_PROBE_ELSEWHERE first to use the probe only.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace quillaby::test {

namespace probe {
inline std::atomic<bool> watching{false};
inline std::atomic<std::size_t> cap{0};
inline std::atomic<std::size_t> largest{0};
inline std::atomic<bool> capHit{false};
inline std::atomic<long long> live{0};
inline std::atomic<long long> peak{0};

inline void* Allocate(std::size_t n)
{
    if (watching.load(std::memory_order_relaxed)) {
        std::size_t seen = largest.load();
        while (n > seen && !largest.compare_exchange_weak(seen, n)) {
        }
        if (n > cap.load()) {
            capHit = true;
            throw std::bad_alloc();
        }
    }
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    const long long now = live += static_cast<long long>(malloc_usable_size(p));
    long long top = peak.load();
    while (now > top && !peak.compare_exchange_weak(top, now)) {
    }
    return p;
}

inline void Free(void* p) noexcept
{
    if (!p)
        return;
    live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
} // namespace probe

// While alive, a single request above `cap` bytes fails with std::bad_alloc, as it would on a
// machine without that memory; the largest request and the peak of live bytes are recorded.
class AllocationProbe
{
public:
    explicit AllocationProbe(std::size_t cap = static_cast<std::size_t>(-1))
    {
        probe::cap = cap;
        probe::largest = 0;
        probe::capHit = false;
        m_base = probe::live.load();
        probe::peak = m_base;
        probe::watching = true;
    }
    ~AllocationProbe() { probe::watching = false; }
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    std::size_t Largest() const { return probe::largest; }
    bool CapHit() const { return probe::capHit; }
    // The most bytes held at once beyond what was held when the probe started.
    long long PeakBytes() const { return probe::peak - m_base; }

private:
    long long m_base = 0;
};

} // namespace quillaby::test

#if !defined(QUILLABY_PROBE_ELSEWHERE)
void* operator new(std::size_t n)
{
    return quillaby::test::probe::Allocate(n);
}
void* operator new[](std::size_t n)
{
    return quillaby::test::probe::Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return quillaby::test::probe::Allocate(n);
    }
    catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return quillaby::test::probe::Allocate(n);
    }
    catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    quillaby::test::probe::Free(p);
}
void operator delete[](void* p) noexcept
{
    quillaby::test::probe::Free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    quillaby::test::probe::Free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    quillaby::test::probe::Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    quillaby::test::probe::Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    quillaby::test::probe::Free(p);
}
#endif
