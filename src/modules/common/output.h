// The module's output: one file written through two buffer halves of equal
// size used in turn. The half being filled stays in memory; when it is full,
// the other half is written to the file (if it holds unwritten bytes) and
// filling goes on there. So the last bytes written can be taken back, and
// taking back past the start of both halves reads the half before them back
// from the file (the file is open for reading and writing).
//
// Failures: a write of no bytes (disk full) gives EXIT_DISK_FULL, any other
// failed write, seek or read-back gives EXIT_WRITE.
#pragma once

#include <cstdint>

// Next free byte of the current half and its end (the fast path's room).
extern uint8_t *outputNext;
extern uint8_t *outputLimit;

// Starts writing to the open file handle through the halves first and second
// (size bytes each, owned by the caller). Always 1.
int outputStart(int handle, uint8_t *first, uint8_t *second, int size);
// Forgets the file and the halves (the caller closes and frees them);
// unwritten bytes are lost: call flushOutput first.
void outputStop();

// Slow path of writeOutputByte (never call it directly).
int outputWriteSlow(uint8_t byte);

// Appends byte to the output: 1, or 0 with the exit code of a failed write.
inline int writeOutputByte(uint8_t byte) {
  if (outputNext < outputLimit) {
    *outputNext++ = byte;
    return 1;
  }
  return outputWriteSlow(byte);
}

// Slow path of writeOutputBytes (never call it directly).
int writeOutputBytesSlow(const uint8_t *bytes, int count);

// Appends count bytes: 1, or 0 with the exit code of a failed write. A few
// bytes with room for them (a code, a parameter) are copied here.
inline int writeOutputBytes(const uint8_t *bytes, int count) {
  if (count <= 16 && outputLimit - outputNext >= count) {
    for (int i = 0; i < count; i++) outputNext[i] = bytes[i];
    outputNext += count;
    return 1;
  }
  return writeOutputBytesSlow(bytes, count);
}

// Removes the last byte of the output and stores it in *byte: 1; 0 when the
// output is empty (*byte untouched) or a read-back fails (EXIT_WRITE).
int takeBackOutputByte(uint8_t *byte);

// Bytes in the output so far (written to the file or still in memory).
uint64_t outputPosition();

// Writes both halves to the file, oldest first. 1, or 0 with the exit code.
// The output can be written on afterwards.
int flushOutput();
