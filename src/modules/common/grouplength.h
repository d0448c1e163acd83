// The lengths of the multi-byte functions 0xC0-0xFE of a WordPerfect
// document as the format of WordPerfect 4.x gives them (function byte and
// closing byte included), 0 for one of variable length, which ends at the
// next byte like its first. The date function 0xEB counts as variable: the
// format's papers give it 32 bytes, but documents hold other lengths. The
// functions 0xE1-0xFE have no code of their own: the reader carries such a
// function whole as HEX codes (at its length when its closing byte stands
// there, else up to the next same byte). A writer writes every function of
// fixed length at exactly its length, as readers of the format check it.
#pragma once

#include <cstdint>

constexpr uint8_t WP_FUNCTION_FIRST = 0xC0;
constexpr uint8_t WP_UNKNOWN_FIRST = 0xE1;
constexpr uint8_t WP_UNKNOWN_LAST = 0xFE;

constexpr uint8_t WP_FUNCTION_LENGTH[WP_UNKNOWN_LAST - WP_FUNCTION_FIRST + 1] = {
    6, 4,   3, 5,   5, 6,  4,  6, 8, 42, 3, 6, 4, 3,  4,  3,   // 0xC0-0xCF
    6, 0,   0, 4,   4, 4,  6,  0, 4, 4,  4, 4, 0, 24, 4,  0,   // 0xD0-0xDF
    4, 3,   0, 150, 6, 23, 11, 3, 3, 0,  0, 0, 4, 0,  44, 18,  // 0xE0-0xEF
    6, 106, 0, 100, 4, 0,  5,  0, 0,                           // 0xF0-0xF8
    0, 0,   0, 0,   0, 0,                                      // 0xF9-0xFE
};
static_assert(WP_FUNCTION_LENGTH[0xC4 - WP_FUNCTION_FIRST] == 5 &&
              WP_FUNCTION_LENGTH[0xC9 - WP_FUNCTION_FIRST] == 42 &&
              WP_FUNCTION_LENGTH[0xDD - WP_FUNCTION_FIRST] == 24 &&
              WP_FUNCTION_LENGTH[0xEB - WP_FUNCTION_FIRST] == 0 &&
              WP_FUNCTION_LENGTH[0xF6 - WP_FUNCTION_FIRST] == 5);

// Bytes after the function byte that a function of variable length may hold
// before it counts as no function.
constexpr int WP_UNKNOWN_GROUP_MAX = 32768;

// The length of function b (0xC0-0xFE), or 0: variable (or no function).
inline int wpFunctionLength(uint8_t b) {
  return b >= WP_FUNCTION_FIRST && b <= WP_UNKNOWN_LAST ? WP_FUNCTION_LENGTH[b - WP_FUNCTION_FIRST]
                                                        : 0;
}

// The length of function b (0xE1-0xFE), or 0: variable.
inline int wpUnknownLength(uint8_t b) { return b >= WP_UNKNOWN_FIRST ? wpFunctionLength(b) : 0; }
