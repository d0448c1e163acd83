#include "modules/common/input.h"

#include <cstring>

#include "modules/common/exitcode.h"
#include "modules/common/progress.h"
#include "platform/modfile.h"
#include "platform/modmemory.h"

const uint8_t *inputNext = nullptr;
const uint8_t *inputLimit = nullptr;

namespace {

int inputHandle = MODFILE_NONE;
uint8_t *buffer = nullptr;  // the caller's block buffer
int bufferSize = 0;
const uint8_t *bufferEnd = nullptr;  // end of the bytes the buffer holds
uint64_t bufferOffset = 0;           // file offset of buffer[0]
bool fileDone = false;               // end of file seen, or a read error
int pastEndReads = 0;
uint64_t progressMark = 0;  // consumed count at which the progress is due

// The push-back stack grows downwards from stackBase + stackSize; while it
// holds bytes, inputNext runs through it and bufferNext keeps the place in
// the buffer.
uint8_t *stackBase = nullptr;
int stackSize = 0;
bool inStack = false;
const uint8_t *bufferNext = nullptr;

const uint8_t *stackEnd() { return stackBase + stackSize; }

// Lets the fast path run up to the end of the buffer or the progress mark.
void setBufferLimit() {
  uint64_t consumed = bufferOffset + static_cast<uint64_t>(inputNext - buffer);
  uint64_t room = static_cast<uint64_t>(bufferEnd - inputNext);
  inputLimit = progressMark - consumed < room ? inputNext + (progressMark - consumed) : bufferEnd;
}

void leaveStack() {
  inStack = false;
  inputNext = bufferNext;
  setBufferLimit();
}

// Reads the next block. 1 when the buffer holds bytes again, 0 at the end of
// the file or after a read error (EXIT_READ recorded).
int refill() {
  if (fileDone) return 0;
  bufferOffset += static_cast<uint64_t>(bufferEnd - buffer);
  long n = modFileRead(inputHandle, buffer, bufferSize);
  if (n <= 0) {
    fileDone = true;
    bufferEnd = buffer;
    inputNext = buffer;
    inputLimit = buffer;
    if (n < 0) moduleFail(EXIT_READ);
    return 0;
  }
  bufferEnd = buffer + n;
  inputNext = buffer;
  setBufferLimit();
  return 1;
}

int readPastEnd(uint8_t *byte) {
  *byte = ' ';
  if (pastEndReads < INPUT_PAST_END_LIMIT) pastEndReads++;
  if (pastEndReads >= INPUT_PAST_END_LIMIT) moduleFail(EXIT_SYNTAX);
  return 0;
}

}  // namespace

int inputStart(int handle, uint8_t *block, int size) {
  inputStop();
  stackBase = static_cast<uint8_t *>(modMemoryTake(PUSH_BACK_START));
  if (stackBase == nullptr) return moduleFail(EXIT_MEMORY);
  stackSize = PUSH_BACK_START;
  inputHandle = handle;
  buffer = block;
  bufferSize = size;
  bufferEnd = block;
  bufferOffset = 0;
  fileDone = false;
  pastEndReads = 0;
  progressMark = 0;
  inputNext = block;
  inputLimit = block;
  return 1;
}

void inputStop() {
  modMemoryGive(stackBase);
  stackBase = nullptr;
  stackSize = 0;
  inStack = false;
  inputHandle = MODFILE_NONE;
  buffer = nullptr;
  bufferEnd = nullptr;
  inputNext = nullptr;
  inputLimit = nullptr;
}

int inputReadSlow(uint8_t *byte) {
  if (inStack) leaveStack();  // the fast path has emptied the stack
  if (inputNext == bufferEnd && !refill()) return readPastEnd(byte);
  uint64_t consumed = bufferOffset + static_cast<uint64_t>(inputNext - buffer);
  if (consumed >= progressMark) {
    progressMark = progressReached(consumed);
    if (progressMark <= consumed) progressMark = consumed + 1;
    setBufferLimit();
  }
  *byte = *inputNext++;
  return 1;
}

int pushBackInput(uint8_t byte) {
  if (stackBase == nullptr) return moduleFail(EXIT_MEMORY);
  if (!inStack) {
    bufferNext = inputNext;
    inStack = true;
    inputNext = stackEnd();
    inputLimit = stackEnd();
  }
  if (inputNext == stackBase) {
    int grown = stackSize + PUSH_BACK_GROWTH;
    auto *bigger = static_cast<uint8_t *>(modMemoryTake(grown));
    if (bigger == nullptr) return moduleFail(EXIT_MEMORY);
    std::memcpy(bigger + PUSH_BACK_GROWTH, stackBase, stackSize);
    modMemoryGive(stackBase);
    stackBase = bigger;
    stackSize = grown;
    inputNext = stackBase + PUSH_BACK_GROWTH;
    inputLimit = stackEnd();
  }
  inputNext--;
  stackBase[inputNext - stackBase] = byte;
  return 1;
}

int inputAtEnd() {
  if (inStack) {
    if (inputNext < stackEnd()) return 0;
    leaveStack();
  }
  if (inputNext < bufferEnd) return 0;
  return !refill();
}

uint64_t inputConsumed() {
  const uint8_t *at = inStack ? bufferNext : inputNext;
  return bufferOffset + static_cast<uint64_t>(at - buffer);
}

int inputPastEndReads() { return pastEndReads; }
