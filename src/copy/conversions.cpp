#include "copy/conversions.h"

#include "core/settings.h"
#include "core/state.h"
#include "link/copyhooks.h"
#include "link/transfer.h"

namespace {

constexpr int CR = 0x0D;
constexpr int LF = 0x0A;
constexpr int TAB = 0x09;
constexpr int SOFT_CR = 0x8D;
constexpr uint16_t PROGRESS_BLOCK = 128;

// The state one copy carries across every buffer and block boundary.
struct LoopState {
  uint16_t source;
  uint16_t target;
  int toMac;             // the source is a PC file
  int afterCr;           // the last byte handed on was CR
  uint16_t byteCounter;  // bytes of the block under way; starts full, so block 1 shows first
  uint32_t blockNumber;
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
  s->afterCr = c == CR;
}

// After the source's last byte: a Macintosh file that ends in CR gets its
// LF too, so that every CR received ends a PC line.
void endLineEnds(LoopState* s) {
  if (!s->toMac && s->afterCr && !transferError) handOn(s->target, LF);
}

int softCharacter(int c) { return c == SOFT_CR || c == 0x89 || c == 0xA0; }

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
  }
  if (convert) endLineEnds(&s);
}

void copyAscii(uint16_t source, uint16_t target) {
  // A MacBinary stream is binary whatever the options say: filtered, it
  // would no longer split into its forks.
  if (isMacBinaryTransfer) {
    copyPlain(source, target);
    return;
  }
  LoopState s = startLoop(source, target);
  int previousByte = 0;
  for (int c = 0; nextByteAllowed(&s); previousByte = c) {
    c = getTransferByte(source);
    if (c < 0) break;
    ++s.byteCounter;
    if (softCharacter(c)) continue;
    int ascii = c & 0x7F;
    // A soft line end (8Dh with LF or 8Ah) goes whole.
    int softLineEnd = ascii == LF && previousByte == SOFT_CR;
    c = ascii;
    if (softLineEnd || !keptAscii(c)) continue;
    // The line ends are converted on what the filter has left, so a dropped
    // byte neither ends nor breaks a CR LF pair.
    if (settings.convertCrLf) {
      putLineEnds(&s, c);
    } else {
      handOn(target, static_cast<uint8_t>(c));
    }
  }
  if (settings.convertCrLf) endLineEnds(&s);
}
