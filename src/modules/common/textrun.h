// The fast path of the FROM modules: a run of plain characters (20h-7Fh)
// goes from the input buffer to the output buffer as it stands.
#pragma once
#include <cstddef>
#include <cstdint>

#include "modules/common/input.h"
#include "modules/common/output.h"

// 1 for the bytes a FROM module copies as text: 20h to 7Fh.
inline bool isText(uint8_t c) { return static_cast<uint8_t>(c - 0x20) < 0x60; }

// Copies the run of text bytes that stands in the input buffer straight into
// the output buffer, as far as both buffers reach; stops at the first byte
// that is not text.
inline void copyTextRun() {
  const uint8_t *in = inputNext;
  uint8_t *out = outputNext;
  size_t room = static_cast<size_t>(outputLimit - out);
  size_t avail = static_cast<size_t>(inputLimit - in);
  const uint8_t *stop = in + (avail < room ? avail : room);
  while (in < stop && isText(*in)) *out++ = *in++;
  inputNext = in;
  outputNext = out;
}
