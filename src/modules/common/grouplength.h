// The functions 0xE1-0xFE of a WordPerfect document, which neither module
// has a code for: their lengths as the format of WordPerfect 4.x gives them
// (function byte and closing byte included), 0 for one of variable length,
// which ends at the next byte like its first. The reader carries such a
// function whole as HEX codes; the writer finds it again by the same rule.
#pragma once

#include <cstdint>

constexpr uint8_t WP_UNKNOWN_FIRST = 0xE1;
constexpr uint8_t WP_UNKNOWN_LAST = 0xFE;

constexpr uint8_t WP_UNKNOWN_LENGTH[WP_UNKNOWN_LAST - WP_UNKNOWN_FIRST + 1] = {
    3, 0,   150, 6,   23, 11, 3, 3, 0, 0, 32, 4, 0, 44, 18,  // 0xE1-0xEF
    6, 106, 0,   100, 4,  0,  5, 0, 0,                       // 0xF0-0xF8
    0, 0,   0,   0,   0,  0,                                 // 0xF9-0xFE
};
static_assert(WP_UNKNOWN_LENGTH[0xEB - WP_UNKNOWN_FIRST] == 32 &&
              WP_UNKNOWN_LENGTH[0xF6 - WP_UNKNOWN_FIRST] == 5);

// Bytes after the function byte that a function of variable length may hold
// before it counts as no function.
constexpr int WP_UNKNOWN_GROUP_MAX = 32768;

// The length of function b (0xE1-0xFE), or 0: variable.
inline int wpUnknownLength(uint8_t b) {
  return b >= WP_UNKNOWN_FIRST && b <= WP_UNKNOWN_LAST ? WP_UNKNOWN_LENGTH[b - WP_UNKNOWN_FIRST]
                                                       : 0;
}
