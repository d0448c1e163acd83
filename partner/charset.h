// International characters: Macintosh Roman to code page 437 and back, for
// files opened with the conversion flag (plus 8).
//
// One table pairs the characters 80h-FFh of the two sets. A pair marked
// BOTH_WAYS is the same character (or the same glyph) in both sets and
// converts in both directions, so such text survives a round trip. A
// character with no counterpart has a one-way row giving its nearest
// equivalent (a letter without its accent, a similar sign) in the other set:
// TO_PC rows for Macintosh characters, TO_MAC rows for PC characters (box
// drawing, Greek letters). Every character 80h-FFh of each set has exactly
// one row for its direction. Bytes below 80h pass unchanged in both
// directions; line ends are not touched.
#ifndef PARTNER_CHARSET_H
#define PARTNER_CHARSET_H

#include <cstdint>

enum CharDirection { BOTH_WAYS, TO_PC, TO_MAC };

struct CharPair {
  uint8_t mac;
  uint8_t pc;
  uint8_t direction;  // CharDirection
};

extern const CharPair charTable[];
extern const int charTableSize;

// Converts n bytes in place.
void convertMacToPc(uint8_t* bytes, int n);
void convertPcToMac(uint8_t* bytes, int n);

#endif
