// Key codes: the 16-bit values every key read of ZTMAC returns (readKey,
// pollKey, waitKeyTimed): ASCII 1-127 for ordinary keys, 0 for Ctrl-2,
// 128 + scan code for extended keys, and the pseudo-keys below. A character
// code above 127 (Alt and keypad digits) comes through unchanged and is not
// told apart from the extended key or pseudo-key of the same value.
#pragma once
#include <cstdint>

using KeyCode = uint16_t;

constexpr KeyCode KEY_CTRL_2 = 0;  // the NUL key
constexpr KeyCode KEY_CTRL_H = 8;
constexpr KeyCode KEY_LINE_FEED = 10;  // Ctrl-J
constexpr KeyCode KEY_ESC = 27;
constexpr KeyCode KEY_SPACE = 32;
constexpr KeyCode KEY_DEL = 127;            // Ctrl-Backspace
constexpr KeyCode KEY_EXTENDED = 128;       // + scan code
constexpr KeyCode KEY_SHIFT_POINT = 133;    // Shift with the keypad point
constexpr KeyCode KEY_SHIFT_DIGIT_0 = 134;  // Shift with keypad digit d: 134 + d
constexpr KeyCode KEY_NONE = 167;           // no key waiting
constexpr KeyCode KEY_NEVER = 168;          // never produced; readers skip 167-169
constexpr KeyCode KEY_TOGGLE = 169;         // a lock key changed state
constexpr KeyCode KEY_ALT_TAP = 171;        // Alt pressed and released alone
constexpr KeyCode KEY_ENTER = 179;          // BIOS word 1C0Dh
constexpr KeyCode KEY_BACKSPACE = 180;      // 0E08h
constexpr KeyCode KEY_TAB = 181;            // 0F09h
constexpr KeyCode KEY_CTRL_ENTER = 182;     // 1C0Ah
constexpr KeyCode KEY_F1 = 187;
constexpr KeyCode KEY_BREAK = 197;  // Ctrl-Break (BIOS word 0000h)
constexpr KeyCode KEY_HOME = 199;
constexpr KeyCode KEY_UP = 200;
constexpr KeyCode KEY_PGUP = 201;
constexpr KeyCode KEY_LEFT = 203;
constexpr KeyCode KEY_RIGHT = 205;
constexpr KeyCode KEY_END = 207;
constexpr KeyCode KEY_DOWN = 208;
constexpr KeyCode KEY_PGDN = 209;
constexpr KeyCode KEY_CTRL_END = 245;
constexpr KeyCode KEY_CTRL_HOME = 247;

// 1 for the codes a reader that skips pseudo-keys treats as "no key yet".
constexpr int isNoKey(KeyCode k) { return k >= KEY_NONE && k <= KEY_TOGGLE; }

// The folding of command keys: below 27 becomes code + 64 (Ctrl-A is A, 0
// is 64), a-z become A-Z, every other code is unchanged.
constexpr KeyCode foldKey(KeyCode k) {
  if (k < 27) return static_cast<KeyCode>(k + 64);
  if (k >= 'a' && k <= 'z') return static_cast<KeyCode>(k - 32);
  return k;
}
