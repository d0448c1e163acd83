#include "copy/conversions.h"

#include "core/settings.h"
#include "core/state.h"
#include "link/copyhooks.h"
#include "link/transfer.h"

namespace {

constexpr int CR = 0x0D;
constexpr int LF = 0x0A;
constexpr int TAB = 0x09;
constexpr uint16_t PROGRESS_BLOCK = 128;

// The state one copy carries across every buffer and block boundary.
struct LoopState {
  uint16_t source;
  uint16_t target;
  int toMac;             // the source is a PC file
  int afterCr;           // the last byte handed on was CR
  uint16_t byteCounter;  // bytes of the block under way; starts full, so block 1 shows first
  uint16_t blockNumber;
};

LoopState startLoop(uint16_t source, uint16_t target) {
  return {source, target, source != MAC_HANDLE, 0, PROGRESS_BLOCK, 0};
}

// Hands one byte to the target file, or to copySink.
void handOn(uint16_t target, uint8_t byte) {
  if (target == SINK_HANDLE) {
    copySink(byte);
  } else {
    putTransferByte(byte, target);
  }
}

// Before each byte: at a 128-byte boundary the next block number and the
// stop question. 1 while the copy goes on.
int nextByteAllowed(LoopState* s) {
  if (s->byteCounter >= PROGRESS_BLOCK) {
    s->byteCounter = 0;
    ++s->blockNumber;
    hookBlockStarted(s->blockNumber);
    if (hookStopRequested()) {
      resultCode = ERR_COPY_ABORTED;
      transferError = TRANSFER_FAILED;
    }
  }
  return !transferAtEnd(s->source) && !transferError;
}

// Hands c on with the line ends of the target side.
void putLineEnds(LoopState* s, int c) {
  if (s->toMac) {
    if (c != LF || !s->afterCr) handOn(s->target, static_cast<uint8_t>(c));
  } else {
    if (s->afterCr && c != LF) handOn(s->target, LF);
    handOn(s->target, static_cast<uint8_t>(c));
  }
}

int softCharacter(int c) { return c == 0x8D || c == 0x89 || c == 0xA0; }

int keptAscii(int c) { return (c >= 0x20 && c <= 0x7E) || c == TAB || c == CR || c == LF; }

}  // namespace

void (*copySink)(uint8_t byte) = nullptr;

void copyPlain(uint16_t source, uint16_t target) {
  LoopState s = startLoop(source, target);
  const int convert = settings.convertCrLf && !isMacBinaryTransfer;
  while (nextByteAllowed(&s)) {
    int c = getTransferByte(source);
    if (c < 0) break;
    ++s.byteCounter;
    if (!convert) {
      handOn(target, static_cast<uint8_t>(c));
      continue;
    }
    putLineEnds(&s, c);
    s.afterCr = c == CR;
  }
}

void copyAscii(uint16_t source, uint16_t target) {
  LoopState s = startLoop(source, target);
  int previousByte = 0;
  int c = 0;
  for (; nextByteAllowed(&s); previousByte = c) {
    c = getTransferByte(source);
    if (c < 0) break;
    if (!softCharacter(c)) {
      int ascii = c & 0x7F;
      // A soft line end (8Dh with LF or 8Ah) goes whole, uncounted.
      if (ascii == LF && previousByte == 0x8D) {
        c = ascii;
        continue;
      }
      c = ascii;
      if (keptAscii(c)) {
        if (settings.convertCrLf) {
          putLineEnds(&s, c);
        } else {
          handOn(target, static_cast<uint8_t>(c));
        }
      }
    }
    s.afterCr = c == CR;
    ++s.byteCounter;
  }
}
