// The module's input: one file read through a buffer in big blocks, with a
// push-back stack in front of it. Bytes put back are read again before the
// buffer, the last one put back first. The input bytes consumed from the
// buffer are counted for the progress display.
//
// Reading past the end returns 0 and a blank; the 25th such read fails with
// EXIT_SYNTAX, so that a loop waiting for a closing byte of a truncated file
// always ends.
#pragma once

#include <cstdint>

constexpr int INPUT_PAST_END_LIMIT = 25;
constexpr int PUSH_BACK_START = 2000;
constexpr int PUSH_BACK_GROWTH = 1000;

// Next byte to read and the end of the bytes the fast path may take; the
// slow path refills, leaves the push-back stack and steps the progress.
extern const uint8_t *inputNext;
extern const uint8_t *inputLimit;

// Starts reading the open file handle through buffer (size bytes, owned by
// the caller) and allocates the push-back stack. The buffer is filled on the
// first read. 1, or 0 with EXIT_MEMORY when the stack cannot be allocated.
int inputStart(int handle, uint8_t *buffer, int size);
// Frees the push-back stack and forgets the file (which the caller closes).
void inputStop();

// Slow path of readInputByte (never call it directly).
int inputReadSlow(uint8_t *byte);

// Reads one byte into *byte: 1. At the end of the input: 0 and a blank (the
// 25th such read also sets EXIT_SYNTAX). A read error: 0, a blank, EXIT_READ.
inline int readInputByte(uint8_t *byte) {
  if (inputNext < inputLimit) {
    *byte = *inputNext++;
    return 1;
  }
  return inputReadSlow(byte);
}

// Puts byte back so that it is read next. 1, or 0 with EXIT_MEMORY when the
// stack is full and cannot grow (the stack is then unchanged).
int pushBackInput(uint8_t byte);

// 1 when the input holds no further byte (nothing pushed back, the file at
// its end); may refill the buffer (a read error gives 1 and EXIT_READ).
int inputAtEnd();

// Input bytes consumed from the file so far (the push-back stack aside).
uint64_t inputConsumed();

// Reads past the end so far.
int inputPastEndReads();
