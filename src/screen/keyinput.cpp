/*
 * Turns keyboard words into key codes, by waiting, by polling or by polling with a time limit. The
 * polling path also derives events from the shift flags, using state that readKey updates too.
 */
#include "screen/keyinput.h"

#include "platform/keyboard.h"
#include "platform/timing.h"

uint8_t lockKeysSeen = 0;
uint8_t altTapState = 0;

namespace {

constexpr int KEY_WAIT_TENTHS = 30;

KeyCode codeOfWord(uint16_t word) {
  uint8_t ascii = word & 0xFF;
  uint8_t scan = word >> 8;
  if (ascii == 0) {
    if (scan == 0) return KEY_BREAK;
    if (scan == 3) return KEY_CTRL_2;
    return static_cast<KeyCode>(KEY_EXTENDED + scan);
  }
  // Digits and the point get codes of their own while Shift is held: "5" gives KEY_SHIFT_DIGIT_0 +
  // 5. The slash lies inside this range and is excluded.
  if (ascii >= '.' && ascii <= '9' && ascii != '/' &&
      (keyboardShiftFlags() & (SHIFT_RIGHT | SHIFT_LEFT))) {
    return ascii == '.' ? KEY_SHIFT_POINT : static_cast<KeyCode>(KEY_SHIFT_DIGIT_0 + ascii - '0');
  }
  switch (word) {
    case KEYWORD_ENTER: return KEY_ENTER;
    case KEYWORD_BACKSPACE: return KEY_BACKSPACE;
    case KEYWORD_TAB: return KEY_TAB;
    case KEYWORD_CTRL_ENTER: return KEY_CTRL_ENTER;
    default: return ascii;
  }
}

}  // namespace

KeyCode readKey() {
  altTapState |= ALT_KEY_READ;
  return codeOfWord(keyboardReadWord());
}

KeyCode pollKey() {
  if (keyboardHasKey()) return readKey();
  uint8_t flags = keyboardShiftFlags();
  if (flags & SHIFT_ALT) {
    altTapState |= ALT_DOWN;
  } else if ((altTapState & ALT_DOWN) && !(altTapState & ALT_KEY_READ)) {
    altTapState = 0;
    return KEY_ALT_TAP;
  } else {
    altTapState = 0;
  }
  uint8_t locks = flags & 0xF0;
  if (locks != lockKeysSeen) {
    lockKeysSeen = locks;
    return KEY_TOGGLE;
  }
  return KEY_NONE;
}

KeyCode waitKeyTimed() {
  uint16_t start;
  startTimer(&start);
  for (;;) {
    KeyCode key = pollKey();
    if (!isNoKey(key)) return key;
    int elapsed = elapsedTenths(&start);
    if (elapsed >= KEY_WAIT_TENTHS) return key;
    // Waits only for the remainder: after 12 tenths, 1800 ms.
    keyboardWaitMs((KEY_WAIT_TENTHS - elapsed) * 100);
  }
}
