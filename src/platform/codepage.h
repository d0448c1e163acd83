// Code page 437, the PC's character set, and Unicode.
#pragma once
#include <cstdint>

// The Unicode code point shown for each code page 437 byte; the control
// codes 01h-1Fh and 7Fh have their screen glyphs, 00h is a blank.
extern const uint16_t CP437_UNICODE[256];
// The code page 437 byte for a code point, 0 if it has none.
uint8_t cp437FromUnicode(uint32_t codePoint);
