// The extended characters of WordPerfect 4.x documents (the function
// 0xE1, the character between two 0xE1 bytes): the IBM PC character set,
// code page 437 with the screen glyphs of 01h-1Fh and 7Fh. 00h has no
// character of its own.
#pragma once

#include <cstdint>

constexpr uint8_t WP_EXTENDED_CHARACTER = 0xE1;

// The Unicode value of extended character c; 0 for 00h, which has none.
uint32_t wpExtendedUnicode(uint8_t c);

// The extended character whose Unicode value is u: 1 with *c, or 0 when the
// set has none. The value 0 gives 00h, so that a character without a
// mapping comes back as it was.
int wpExtendedFromUnicode(uint32_t u, uint8_t *c);
