/*
 * Keeps fixed-size records in one heap block that doubles when full; nestingStart must come before
 * the first push, and nestingStop gives the block back.
 */
#include "modules/common/nesting.h"

#include <cstring>

#include "modules/common/exitcode.h"
#include "platform/modmemory.h"

namespace {

constexpr int FIRST_CAPACITY = 64;

}  // namespace

void nestingStart(NestingStack *stack, int recordSize) {
  stack->records = nullptr;
  stack->recordSize = recordSize;
  stack->depth = 0;
  stack->capacity = 0;
}

// Leaves recordSize set, so the stack can be pushed to again without nestingStart.
void nestingStop(NestingStack *stack) {
  modMemoryGive(stack->records);
  stack->records = nullptr;
  stack->depth = 0;
  stack->capacity = 0;
}

int nestingPush(NestingStack *stack, const void *record) {
  if (stack->depth == stack->capacity) {
    // The 1st push takes room for 64 records, the 65th for 128.
    int capacity = stack->capacity == 0 ? FIRST_CAPACITY : stack->capacity * 2;
    auto *grown =
        static_cast<uint8_t *>(modMemoryTake(static_cast<long>(capacity) * stack->recordSize));
    if (grown == nullptr) return moduleFail(EXIT_MEMORY);
    if (stack->depth > 0)
      std::memcpy(grown, stack->records, static_cast<size_t>(stack->depth) * stack->recordSize);
    // Pointers from nestingTop end here; record is copied later, so it must not point into this
    // block.
    modMemoryGive(stack->records);
    stack->records = grown;
    stack->capacity = capacity;
  }
  std::memcpy(stack->records + static_cast<long>(stack->depth) * stack->recordSize, record,
              static_cast<size_t>(stack->recordSize));
  stack->depth++;
  return 1;
}
