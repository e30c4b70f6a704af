// Address space and pages straight from the kernel, for the engine's own block allocators
// (engine/base/tree_arena.h): a large reservation carved into chunks on demand.
#pragma once

#include <cstddef>

namespace orvan_platform {

// Reserves size bytes of address space that may not be touched yet; nullptr when the system refuses.
// The reservation lasts as long as the process.
void* ReserveAddressSpace(size_t size);
// Makes whole pages of a reservation readable and writable; false when the system refuses.
bool CommitPages(void* p, size_t size);
// Maps committed pages in at once, where the system can, instead of one page fault per page on first
// touch; nothing happens where it cannot.
void PrefaultPages(void* p, size_t size);
// Hands the contents of committed pages back to the system: they stay usable and read as zeros.
void DiscardPages(void* p, size_t size);

} // namespace orvan_platform
