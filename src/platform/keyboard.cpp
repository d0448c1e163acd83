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

// Terminal input stops once this many words are waiting (after at least one
// new word), so that a long paste does not fill the queue at once.
constexpr int INPUT_BATCH = 32;

// Takes what the terminal gives within timeoutMs into the queue; the number
// of words it gave (0 when the terminal is not open).
int takeTerminalInput(int timeoutMs) {
  if (!terminalIsOpen()) return 0;
  uint16_t words[INPUT_BATCH];
  int most = queueCount < INPUT_BATCH ? INPUT_BATCH - queueCount : 1;
  int taken = terminalReadInput(timeoutMs, words, most);
  for (int i = 0; i < taken; ++i) keyboardPush(words[i]);
  return taken;
}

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
  return takeTerminalInput(0);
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
