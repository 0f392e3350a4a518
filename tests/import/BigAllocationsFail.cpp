// In this test program one request of 64 GiB or more fails, as on a machine without the room,
// whatever the system's overcommit setting or a sanitizer's allocator would make of it.
#include <cstdlib>
#include <new>

void* operator new(std::size_t bytes) {
    if (bytes >= (std::size_t(1) << 36)) throw std::bad_alloc();
    if (void* memory = std::malloc(bytes != 0 ? bytes : 1)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
