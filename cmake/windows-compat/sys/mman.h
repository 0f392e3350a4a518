// The Windows build has no anonymous mappings: mmap always fails here, so its callers fall back to
// their ordinary allocation. Only the Windows build puts this folder on the include path.
#pragma once

#include <stddef.h>

#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_PRIVATE 2
#define MAP_ANONYMOUS 0x20
#define MAP_FAILED ((void*)-1)
#define MADV_HUGEPAGE 14

static inline void* mmap(void*, size_t, int, int, int, long) { return MAP_FAILED; }
static inline int munmap(void*, size_t) { return -1; }
static inline int madvise(void*, size_t, int) { return -1; }
