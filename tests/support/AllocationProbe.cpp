// Two ways to see every allocation: under AddressSanitizer its allocator hooks (it owns malloc);
// otherwise malloc, calloc and realloc are interposed here and forward to the C library's own
// allocator, so that SDL, the C++ runtime and the loader are all seen.
#include "tests/support/AllocationProbe.h"

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define SV_PROBE_WITH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SV_PROBE_WITH_SANITIZER 1
#endif
#endif

#if SV_PROBE_WITH_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<bool> armed{false};
std::atomic<std::size_t> largest{0};

void Record(std::size_t size) {
    if (!armed.load(std::memory_order_relaxed)) return;
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
}

#if SV_PROBE_WITH_SANITIZER
void MallocHook(const volatile void*, std::size_t size) { Record(size); }
void FreeHook(const volatile void*) {}
#endif

}  // namespace

#if !SV_PROBE_WITH_SANITIZER
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

void* malloc(std::size_t size) noexcept {
    Record(size);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    // An overflowing product is refused by the C library; record it as the most asked for.
    std::size_t total;
    Record(__builtin_mul_overflow(count, size, &total) ? static_cast<std::size_t>(-1) : total);
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) noexcept {
    Record(size);
    return __libc_realloc(pointer, size);
}
}
#endif

namespace robusttest {

void ArmAllocationProbe() {
#if SV_PROBE_WITH_SANITIZER
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);
    (void)installed;
#endif
    largest.store(0);
    armed.store(true);
}

std::size_t DisarmAllocationProbe() {
    armed.store(false);
    return largest.load();
}

}  // namespace robusttest
