// Memory of a translator module: blocks from the host heap. A limit on the
// bytes held at once stands in for the small memory of a PC, so that the
// frame's way of settling for smaller buffers, and its failure when even
// those do not fit, can be seen here: a block that would pass the limit is
// refused, as the PC's allocator would refuse it.
#pragma once

#include <cstdint>

constexpr uint64_t MODMEMORY_UNLIMITED = UINT64_MAX;

// A block of bytes (at least 1), or nullptr when it cannot be had.
void *modMemoryTake(long bytes);
// Gives a block back (nullptr is ignored).
void modMemoryGive(void *block);
// Bytes held in blocks now.
uint64_t modMemoryHeld();
// Sets the limit on the bytes held at once (MODMEMORY_UNLIMITED: the host's).
void modMemorySetLimit(uint64_t bytes);
