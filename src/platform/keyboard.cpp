/*
 * Keeps waiting key words in a fixed ring, filled by pushes, by the terminal's input or by a
 * refill callback in headless runs, and drained from its head. The polling, reading and waiting
 * routines let the refill run first, so the keys it pushes count at once. Only a queue that is
 * still empty sends them on to the terminal or, in a headless wait, to the simulated clock. A
 * headless reader that could never be satisfied aborts the process instead of hanging.
 */
#include "platform/keyboard.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/headlessflag.h"
#include "platform/terminal.h"

namespace {

constexpr int QUEUE_SIZE = 64;
// A headless program that waits this often on an empty queue without a key
// ever arriving waits for a key no test will push.
constexpr int HEADLESS_IDLE_LIMIT = 100000;

// Waiting word i sits at (queueHead + i) % QUEUE_SIZE for i below queueCount. The separate count
// tells a full ring from an empty one.
uint16_t queue[QUEUE_SIZE];
int queueHead = 0;  // next word to take
int queueCount = 0;
void (*emptyRefill)() = nullptr;
uint8_t shiftFlags = 0;
// Headless waits that found no key since the last push or clear.
int idleWaits = 0;

// Scan codes of the US keyboard for ASCII 32-126 (shifted and unshifted
// characters share a key).
constexpr uint8_t PRINTABLE_SCAN[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

void takeTerminalInput(int timeoutMs) {
  if (terminalIsOpen()) terminalReadInput(timeoutMs);
}

}  // namespace

uint16_t keyWordForAscii(uint8_t ascii) {
  switch (ascii) {
    case 0: return 0x0300;  // Ctrl-2
    case 8: return 0x2308;  // Ctrl-H
    case 9: return KEYWORD_TAB;
    case 10: return 0x240A;  // Ctrl-J
    case 13: return KEYWORD_ENTER;
    case 27: return KEYWORD_ESC;
    case 28: return 0x2B1C;  // Ctrl-backslash
    case 29: return 0x1B1D;  // Ctrl-]
    case 30: return 0x071E;  // Ctrl-^
    case 31: return 0x0C1F;  // Ctrl-_
    case 127: return KEYWORD_BACKSPACE;
    default: break;
  }
  // Codes 1-26 are Ctrl with a letter and take that letter's scan code: 3 looks up 'C' and gives
  // 0x2E03. Tab and Enter lie in this range too, so the switch must catch them first.
  if (ascii < 27) return static_cast<uint16_t>(PRINTABLE_SCAN['A' + ascii - 1 - 32] << 8 | ascii);
  if (ascii < 127) return static_cast<uint16_t>(PRINTABLE_SCAN[ascii - 32] << 8 | ascii);
  return ascii;  // 128-255: Alt and keypad digits, scan code 0
}

namespace {
void refillIfEmpty() {
  // The callback may push nothing, so callers must look at queueCount again afterwards.
  if (queueCount == 0 && emptyRefill && platformHeadless()) emptyRefill();
}
}  // namespace

void keyboardPush(uint16_t word) {
  if (queueCount == QUEUE_SIZE) return;
  // The first free slot wraps round the end: head 62 with 3 words waiting gives slot 1.
  queue[(queueHead + queueCount) % QUEUE_SIZE] = word;
  ++queueCount;
  idleWaits = 0;
}

void keyboardPushText(const char* text) {
  // Once the queue is full the rest of the text is dropped, so at most 64 characters can wait.
  for (; *text; ++text) keyboardPush(keyWordForAscii(static_cast<uint8_t>(*text)));
}

void keyboardSetShiftFlags(uint8_t flags) { shiftFlags = flags; }
int keyboardQueued() { return queueCount; }

void keyboardClear() {
  queueHead = queueCount = 0;
  shiftFlags = 0;
  idleWaits = 0;
  // The callback goes too, so keyboardWhenEmpty has to be called after a clear, not before it.
  emptyRefill = nullptr;
}

void keyboardWhenEmpty(void (*refill)()) { emptyRefill = refill; }

int keyboardHasKey() {
  if (terminalIsOpen()) terminalRenderIfDue();
  refillIfEmpty();
  if (queueCount == 0) takeTerminalInput(0);
  return queueCount > 0;
}

int keyboardTakeInput() {
  if (!terminalIsOpen()) return 0;
  terminalRenderIfDue();
  return terminalReadInput(0);
}

int keyboardTakeWord(uint16_t word) {
  keyboardTakeInput();
  for (int i = 0; i < queueCount; ++i) {
    if (queue[(queueHead + i) % QUEUE_SIZE] != word) continue;
    // Later words move one place towards the head, which closes the gap and keeps their order:
    // taking B from A B C leaves A C.
    for (int j = i; j + 1 < queueCount; ++j) {
      queue[(queueHead + j) % QUEUE_SIZE] = queue[(queueHead + j + 1) % QUEUE_SIZE];
    }
    --queueCount;
    return 1;
  }
  return 0;
}

uint16_t keyboardReadWord() {
  refillIfEmpty();
  // Input that queues no word leads to another render and another wait.
  while (queueCount == 0) {
    // With no terminal nothing inside this loop could fill the queue, so it would never end.
    if (platformHeadless() || !terminalIsOpen()) {
      std::fprintf(stderr, "keyboard: a key was read but none was queued\n");
      std::abort();
    }
    terminalRender();
    takeTerminalInput(-1);
  }
  uint16_t word = queue[queueHead];
  queueHead = (queueHead + 1) % QUEUE_SIZE;
  --queueCount;
  return word;
}

uint8_t keyboardShiftFlags() { return terminalIsOpen() ? 0 : shiftFlags; }

int keyboardWaitMs(int ms) {
  refillIfEmpty();
  // A key already waiting returns without rendering and without moving the clock.
  if (queueCount > 0) return 1;
  if (platformHeadless()) {
    if (++idleWaits > HEADLESS_IDLE_LIMIT) {
      std::fprintf(stderr, "keyboard: waiting for a key that was never queued\n");
      std::abort();
    }
    clockAdvanceSimulated(ms);
    return 0;
  }
  if (!terminalIsOpen()) {
    clockSleepMs(ms);
    return 0;
  }
  terminalRender();
  // keyboardReadWord uses -1 for a wait without a time limit, so a negative ms becomes a plain
  // poll here.
  takeTerminalInput(ms < 0 ? 0 : ms);
  return queueCount > 0;
}

int keyboardDescriptor() { return terminalIsOpen() ? terminalInputDescriptor() : -1; }
