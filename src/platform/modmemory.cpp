/*
 * Hands out heap blocks with their size stored in front and keeps a running total of the requested
 * bytes, which is checked against a limit that can change at any time.
 */
#include "platform/modmemory.h"

#include <cstdlib>

namespace {

// Each block is preceded by its size, so that giving it back counts right.
constexpr long HEAD = 16;

uint64_t held = 0;
uint64_t limit = MODMEMORY_UNLIMITED;

}  // namespace

void *modMemoryTake(long bytes) {
  if (bytes < 1) bytes = 1;
  uint64_t size = static_cast<uint64_t>(bytes);
  // Subtracting from limit avoids an overflow in held + size, and the first test keeps the
  // difference from wrapping. With limit 100 and held 60, a request for 50 is refused because 60 >
  // 50.
  if (size > limit || held > limit - size) return nullptr;
  auto *raw = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(bytes + HEAD)));
  if (raw == nullptr) return nullptr;
  *reinterpret_cast<uint64_t *>(raw) = size;
  held += size;
  return raw + HEAD;
}

void modMemoryGive(void *block) {
  if (block == nullptr) return;
  unsigned char *raw = static_cast<unsigned char *>(block) - HEAD;
  held -= *reinterpret_cast<uint64_t *>(raw);
  std::free(raw);
}

uint64_t modMemoryHeld() { return held; }

void modMemorySetLimit(uint64_t bytes) { limit = bytes; }
