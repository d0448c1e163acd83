// A conversion's nesting kept on the heap instead of the call stack: a stack
// of fixed-size records (what each open function or code still has to do),
// grown as it fills. So a document nested thousands of levels deep costs
// memory, not stack, and the module sets its own limit.
#pragma once

#include <cstdint>

struct NestingStack {
  uint8_t *records;  // depth records of recordSize bytes, innermost last
  int recordSize;
  int depth;
  int capacity;  // records the block holds
};

// An empty stack of records of recordSize bytes (nothing allocated yet).
void nestingStart(NestingStack *stack, int recordSize);
// Frees the records; the stack is empty afterwards.
void nestingStop(NestingStack *stack);
// Puts a copy of record on top. 1, or 0 with EXIT_MEMORY (stack unchanged).
int nestingPush(NestingStack *stack, const void *record);
// The innermost record (the stack must not be empty).
inline void *nestingTop(NestingStack *stack) {
  return stack->records + static_cast<long>(stack->depth - 1) * stack->recordSize;
}
// Removes the innermost record (the stack must not be empty).
inline void nestingPop(NestingStack *stack) { stack->depth--; }
