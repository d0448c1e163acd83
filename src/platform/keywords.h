// Key words as the BIOS gives them (scan code in the high byte, ASCII in the
// low byte): those of the keys a terminal can show, and the word of each
// ASCII code typed on a US keyboard. The terminal translates its input into
// these words; the keyboard queue holds them.
#pragma once
#include <cstdint>

// Key words the terminal translation produces, for the keys it can see.
constexpr uint16_t KEYWORD_ESC = 0x011B;
constexpr uint16_t KEYWORD_BACKSPACE = 0x0E08;
constexpr uint16_t KEYWORD_TAB = 0x0F09;
constexpr uint16_t KEYWORD_ENTER = 0x1C0D;
constexpr uint16_t KEYWORD_CTRL_ENTER = 0x1C0A;
constexpr uint16_t KEYWORD_F1 = 0x3B00;
constexpr uint16_t KEYWORD_HOME = 0x4700;
constexpr uint16_t KEYWORD_UP = 0x4800;
constexpr uint16_t KEYWORD_PGUP = 0x4900;
constexpr uint16_t KEYWORD_LEFT = 0x4B00;
constexpr uint16_t KEYWORD_RIGHT = 0x4D00;
constexpr uint16_t KEYWORD_END = 0x4F00;
constexpr uint16_t KEYWORD_DOWN = 0x5000;
constexpr uint16_t KEYWORD_PGDN = 0x5100;
constexpr uint16_t KEYWORD_INSERT = 0x5200;
constexpr uint16_t KEYWORD_DELETE = 0x5300;
constexpr uint16_t KEYWORD_CTRL_END = 0x7500;
constexpr uint16_t KEYWORD_CTRL_HOME = 0x7700;
constexpr uint16_t KEYWORD_BREAK = 0x0000;

// The key word the BIOS gives for an ASCII code typed on a US keyboard
// (0-127; a code of 128-255 gives scan code 0, as typed with Alt and the
// keypad). 127 and 8 are the Backspace and Ctrl-H words, 13 is Enter,
// 27 Esc.
uint16_t keyWordForAscii(uint8_t ascii);
