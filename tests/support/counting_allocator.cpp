/*
 * Puts a counter and a failure switch in front of glibc's allocator. The allocating functions ask
 * counted() first and go on to glibc only if it agrees; the releasing ones go straight there, so
 * memory can be freed while failures are on.
 */
#include "counting_allocator.h"

#include <cstdlib>
#include <new>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void __libc_free(void* p);

namespace korvane::testing {
// Both are constant-initialised, so they hold for allocations made before any dynamic initialiser
// runs.
std::atomic<long> allocationCount{0};
std::atomic<bool> failAllocations{false};
}  // namespace korvane::testing

namespace {
// Counts before it reads the switch, so refused attempts are counted too.
bool counted() {
    korvane::testing::allocationCount.fetch_add(1, std::memory_order_relaxed);
    return !korvane::testing::failAllocations.load(std::memory_order_relaxed);
}
}  // namespace

extern "C" void* malloc(size_t size) { return counted() ? __libc_malloc(size) : nullptr; }
extern "C" void* calloc(size_t count, size_t size) { return counted() ? __libc_calloc(count, size) : nullptr; }
// A refusal leaves the old block untouched and still owned by the caller.
extern "C" void* realloc(void* p, size_t size) { return counted() ? __libc_realloc(p, size) : nullptr; }
extern "C" void free(void* p) { __libc_free(p); }

void* operator new(size_t size) {
    // malloc(0) may answer null, which would pass for a failure here, so zero bytes become one.
    void* p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](size_t size) { return operator new(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
