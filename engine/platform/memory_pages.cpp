// Reservations and pages through mmap(2), mprotect(2) and madvise(2).
#include "platform/memory_pages.h"

#include <sys/mman.h>

namespace orvan_platform {

// Wraps the kernel's page calls for a reserve, commit, optionally prefault, then discard cycle; a
// reservation is PROT_NONE, so touching it before CommitPages faults.
void* ReserveAddressSpace(size_t size) {
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return p == MAP_FAILED ? nullptr : p;
}

bool CommitPages(void* p, size_t size) {
    return mprotect(p, size, PROT_READ | PROT_WRITE) == 0;
}

void PrefaultPages(void* p, size_t size) {
#ifdef MADV_POPULATE_WRITE
    // The result can be ignored: pages not populated here are still mapped on first touch.
    madvise(p, size, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)size;
#endif
}

void DiscardPages(void* p, size_t size) {
    // Reads give zeros afterwards because the mapping is private and anonymous, with no file
    // behind it.
    madvise(p, size, MADV_DONTNEED);
}

} // namespace orvan_platform
