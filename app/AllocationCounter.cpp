/*
 * Replaces the global operator new and delete, so that each request through them bumps one
 * process-wide counter that Count() reads. Plain and array forms meet in Allocate, over-aligned
 * ones in AllocateAligned.
 */
#include "AllocationCounter.h"

// Under AddressSanitizer the sanitizer owns operator new; the overlay then shows no count.
#if defined(__SANITIZE_ADDRESS__)
std::uint64_t App::AllocationCounter::Count() { return 0; }
#else

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_count{0};

void* Allocate(std::size_t size)
{
    // Counted before the attempt, so a request that ends in bad_alloc counts too.
    g_count.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure here; operator new owes a pointer
    // even for zero bytes.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align)
{
    g_count.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    // Rounds up to a multiple of the alignment: 100 bytes at 64 give 163 / 64 * 64 = 128. Zero
    // stays zero, hence the fallback to one whole unit.
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

std::uint64_t App::AllocationCounter::Count() { return g_count.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// Memory from malloc and aligned_alloc alike goes back through free, so the size and alignment
// arguments can be ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#endif
