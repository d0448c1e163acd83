/*
 * Expands one list of character pairs into two 256-entry lookup arrays while compiling, so that
 * converting a byte at run time is a single array read. The pair list is the only place to edit:
 * both arrays are derived from it, and the two conversion functions differ only in the array they
 * index. Including the header first also matters for linkage, because its extern declarations make
 * the constexpr table and its size visible to other files; without them both would be local to
 * this one.
 */
#include "partner/charset.h"

// Rows ordered by the Macintosh code, then the one-way PC rows by PC code.
constexpr CharPair charTable[] = {
    {0x80, 0x8E, BOTH_WAYS},
    {0x81, 0x8F, BOTH_WAYS},
    {0x82, 0x80, BOTH_WAYS},  // Ä Å Ç
    {0x83, 0x90, BOTH_WAYS},
    {0x84, 0xA5, BOTH_WAYS},
    {0x85, 0x99, BOTH_WAYS},  // É Ñ Ö
    {0x86, 0x9A, BOTH_WAYS},
    {0x87, 0xA0, BOTH_WAYS},
    {0x88, 0x85, BOTH_WAYS},  // Ü á à
    {0x89, 0x83, BOTH_WAYS},
    {0x8A, 0x84, BOTH_WAYS},
    {0x8B, 'a', TO_PC},  // â ä ã
    {0x8C, 0x86, BOTH_WAYS},
    {0x8D, 0x87, BOTH_WAYS},
    {0x8E, 0x82, BOTH_WAYS},  // å ç é
    {0x8F, 0x8A, BOTH_WAYS},
    {0x90, 0x88, BOTH_WAYS},
    {0x91, 0x89, BOTH_WAYS},  // è ê ë
    {0x92, 0xA1, BOTH_WAYS},
    {0x93, 0x8D, BOTH_WAYS},
    {0x94, 0x8C, BOTH_WAYS},  // í ì î
    {0x95, 0x8B, BOTH_WAYS},
    {0x96, 0xA4, BOTH_WAYS},
    {0x97, 0xA2, BOTH_WAYS},  // ï ñ ó
    {0x98, 0x95, BOTH_WAYS},
    {0x99, 0x93, BOTH_WAYS},
    {0x9A, 0x94, BOTH_WAYS},  // ò ô ö
    {0x9B, 'o', TO_PC},
    {0x9C, 0xA3, BOTH_WAYS},
    {0x9D, 0x97, BOTH_WAYS},  // õ ú ù
    {0x9E, 0x96, BOTH_WAYS},
    {0x9F, 0x81, BOTH_WAYS},
    {0xA0, '+', TO_PC},  // û ü †
    {0xA1, 0xF8, BOTH_WAYS},
    {0xA2, 0x9B, BOTH_WAYS},
    {0xA3, 0x9C, BOTH_WAYS},  // ° ¢ £
    {0xA4, 'S', TO_PC},
    {0xA5, 0xF9, BOTH_WAYS},
    {0xA6, 'P', TO_PC},  // § • ¶
    {0xA7, 0xE1, BOTH_WAYS},
    {0xA8, 'R', TO_PC},
    {0xA9, 'C', TO_PC},  // ß ® ©
    {0xAA, 'T', TO_PC},
    {0xAB, '\'', TO_PC},
    {0xAC, '"', TO_PC},  // ™ ´ ¨
    {0xAD, '#', TO_PC},
    {0xAE, 0x92, BOTH_WAYS},
    {0xAF, 'O', TO_PC},  // ≠ Æ Ø
    {0xB0, 0xEC, BOTH_WAYS},
    {0xB1, 0xF1, BOTH_WAYS},
    {0xB2, 0xF3, BOTH_WAYS},  // ∞ ± ≤
    {0xB3, 0xF2, BOTH_WAYS},
    {0xB4, 0x9D, BOTH_WAYS},
    {0xB5, 0xE6, BOTH_WAYS},  // ≥ ¥ µ
    {0xB6, 0xEB, BOTH_WAYS},
    {0xB7, 0xE4, BOTH_WAYS},
    {0xB8, 0xE3, TO_PC},  // ∂ ∑ ∏
    {0xB9, 0xE3, BOTH_WAYS},
    {0xBA, 0xF4, BOTH_WAYS},
    {0xBB, 0xA6, BOTH_WAYS},  // π ∫ ª
    {0xBC, 0xA7, BOTH_WAYS},
    {0xBD, 0xEA, BOTH_WAYS},
    {0xBE, 0x91, BOTH_WAYS},  // º Ω æ
    {0xBF, 0xED, BOTH_WAYS},
    {0xC0, 0xA8, BOTH_WAYS},
    {0xC1, 0xAD, BOTH_WAYS},  // ø ¿ ¡
    {0xC2, 0xAA, BOTH_WAYS},
    {0xC3, 0xFB, BOTH_WAYS},
    {0xC4, 0x9F, BOTH_WAYS},  // ¬ √ ƒ
    {0xC5, 0xF7, BOTH_WAYS},
    {0xC6, 'D', TO_PC},
    {0xC7, 0xAE, BOTH_WAYS},  // ≈ ∆ «
    {0xC8, 0xAF, BOTH_WAYS},
    {0xC9, '.', TO_PC},
    {0xCA, 0xFF, BOTH_WAYS},  // » … nbsp
    {0xCB, 'A', TO_PC},
    {0xCC, 'A', TO_PC},
    {0xCD, 'O', TO_PC},  // À Ã Õ
    {0xCE, 'O', TO_PC},
    {0xCF, 'o', TO_PC},
    {0xD0, '-', TO_PC},  // Œ œ –
    {0xD1, '-', TO_PC},
    {0xD2, '"', TO_PC},
    {0xD3, '"', TO_PC},  // — “ ”
    {0xD4, '\'', TO_PC},
    {0xD5, '\'', TO_PC},
    {0xD6, 0xF6, BOTH_WAYS},  // ‘ ’ ÷
    {0xD7, 0xFE, BOTH_WAYS},
    {0xD8, 0x98, BOTH_WAYS},
    {0xD9, 'Y', TO_PC},  // ◊ ÿ Ÿ
    {0xDA, '/', TO_PC},
    {0xDB, 'E', TO_PC},
    {0xDC, '<', TO_PC},  // ⁄ € ‹
    {0xDD, '>', TO_PC},
    {0xDE, 'f', TO_PC},
    {0xDF, 'f', TO_PC},  // › ﬁ ﬂ
    {0xE0, '+', TO_PC},
    {0xE1, 0xFA, BOTH_WAYS},
    {0xE2, ',', TO_PC},  // ‡ · ‚
    {0xE3, '"', TO_PC},
    {0xE4, '%', TO_PC},
    {0xE5, 'A', TO_PC},  // „ ‰ Â
    {0xE6, 'E', TO_PC},
    {0xE7, 'A', TO_PC},
    {0xE8, 'E', TO_PC},  // Ê Á Ë
    {0xE9, 'E', TO_PC},
    {0xEA, 'I', TO_PC},
    {0xEB, 'I', TO_PC},  // È Í Î
    {0xEC, 'I', TO_PC},
    {0xED, 'I', TO_PC},
    {0xEE, 'O', TO_PC},  // Ï Ì Ó
    {0xEF, 'O', TO_PC},
    {0xF0, '*', TO_PC},
    {0xF1, 'O', TO_PC},  // Ô Apple Ò
    {0xF2, 'U', TO_PC},
    {0xF3, 'U', TO_PC},
    {0xF4, 'U', TO_PC},  // Ú Û Ù
    {0xF5, 'i', TO_PC},
    {0xF6, '^', TO_PC},
    {0xF7, '~', TO_PC},  // ı ˆ ˜
    {0xF8, '-', TO_PC},
    {0xF9, '^', TO_PC},
    {0xFA, 0xFA, TO_PC},  // ¯ ˘ ˙
    {0xFB, 0xF8, TO_PC},
    {0xFC, ',', TO_PC},
    {0xFD, '"', TO_PC},  // ˚ ¸ ˝
    {0xFE, ',', TO_PC},
    {0xFF, '^', TO_PC},  // ˛ ˇ
    // PC characters without a Macintosh counterpart.
    {'P', 0x9E, TO_MAC},
    {0xC2, 0xA9, TO_MAC},
    {'/', 0xAB, TO_MAC},  // ₧ ⌐ ½
    {'/', 0xAC, TO_MAC},
    {':', 0xB0, TO_MAC},
    {'#', 0xB1, TO_MAC},  // ¼ ░ ▒
    {'#', 0xB2, TO_MAC},
    {'|', 0xB3, TO_MAC},
    {'+', 0xB4, TO_MAC},  // ▓ │ ┤
    {'+', 0xB5, TO_MAC},
    {'+', 0xB6, TO_MAC},
    {'+', 0xB7, TO_MAC},  // ╡ ╢ ╖
    {'+', 0xB8, TO_MAC},
    {'+', 0xB9, TO_MAC},
    {'|', 0xBA, TO_MAC},  // ╕ ╣ ║
    {'+', 0xBB, TO_MAC},
    {'+', 0xBC, TO_MAC},
    {'+', 0xBD, TO_MAC},  // ╗ ╝ ╜
    {'+', 0xBE, TO_MAC},
    {'+', 0xBF, TO_MAC},
    {'+', 0xC0, TO_MAC},  // ╛ ┐ └
    {'+', 0xC1, TO_MAC},
    {'+', 0xC2, TO_MAC},
    {'+', 0xC3, TO_MAC},  // ┴ ┬ ├
    {'-', 0xC4, TO_MAC},
    {'+', 0xC5, TO_MAC},
    {'+', 0xC6, TO_MAC},  // ─ ┼ ╞
    {'+', 0xC7, TO_MAC},
    {'+', 0xC8, TO_MAC},
    {'+', 0xC9, TO_MAC},  // ╟ ╚ ╔
    {'+', 0xCA, TO_MAC},
    {'+', 0xCB, TO_MAC},
    {'+', 0xCC, TO_MAC},  // ╩ ╦ ╠
    {'=', 0xCD, TO_MAC},
    {'+', 0xCE, TO_MAC},
    {'+', 0xCF, TO_MAC},  // ═ ╬ ╧
    {'+', 0xD0, TO_MAC},
    {'+', 0xD1, TO_MAC},
    {'+', 0xD2, TO_MAC},  // ╨ ╤ ╥
    {'+', 0xD3, TO_MAC},
    {'+', 0xD4, TO_MAC},
    {'+', 0xD5, TO_MAC},  // ╙ ╘ ╒
    {'+', 0xD6, TO_MAC},
    {'+', 0xD7, TO_MAC},
    {'+', 0xD8, TO_MAC},  // ╓ ╫ ╪
    {'+', 0xD9, TO_MAC},
    {'+', 0xDA, TO_MAC},
    {'#', 0xDB, TO_MAC},  // ┘ ┌ █
    {'#', 0xDC, TO_MAC},
    {'#', 0xDD, TO_MAC},
    {'#', 0xDE, TO_MAC},  // ▄ ▌ ▐
    {'#', 0xDF, TO_MAC},
    {'a', 0xE0, TO_MAC},
    {'G', 0xE2, TO_MAC},  // ▀ α Γ
    {'s', 0xE5, TO_MAC},
    {'t', 0xE7, TO_MAC},
    {0xAF, 0xE8, TO_MAC},  // σ τ Φ
    {'O', 0xE9, TO_MAC},
    {'e', 0xEE, TO_MAC},
    {'n', 0xEF, TO_MAC},  // Θ ε ∩
    {'=', 0xF0, TO_MAC},
    {0xBA, 0xF5, TO_MAC},
    {'n', 0xFC, TO_MAC},  // ≡ ⌡ ⁿ
    {'2', 0xFD, TO_MAC},  // ²
};
// Computed here because the header declares the array without a length, so sizeof does not work on
// it elsewhere.
const int charTableSize = sizeof charTable / sizeof charTable[0];

namespace {

// Each array is indexed by the source character's code and holds the code in the other set. With
// 256 entries any uint8_t is a valid index, so the conversions need no range check.
struct ConversionTables {
  uint8_t toPc[256];
  uint8_t toMac[256];
};

// Starts from the identity and lets the rows overwrite it. Row order has no effect as long as no
// two rows write the same slot; if two did, the later would win.
constexpr ConversionTables makeTables() {
  // The initializer is needed: before C++20 a constexpr function may not declare an uninitialized
  // variable.
  ConversionTables t = {};
  // A code that no row writes keeps its own value. This is what passes bytes below 80h unchanged,
  // since such codes appear in the rows only as replacements.
  for (int c = 0; c < 256; c++) {
    t.toPc[c] = static_cast<uint8_t>(c);
    t.toMac[c] = static_cast<uint8_t>(c);
  }
  for (const CharPair& p : charTable) {
    // Skips the rows for PC characters only. Without the test the box drawing rows would write the
    // slot of '+', and a plain plus sign would come out as DAh, from the last of them.
    if (p.direction != TO_MAC) t.toPc[p.mac] = p.pc;
    // Skips the rows for Macintosh characters only. Otherwise the row 8Bh to 'a' would turn each
    // plain 'a' from the PC into 8Bh. B8h and B9h both give E3h, but only B9h is marked BOTH_WAYS,
    // so E3h comes back as B9h.
    if (p.direction != TO_PC) t.toMac[p.pc] = p.mac;
  }
  return t;
}

// Being constexpr, the arrays are complete before any code runs, so even a static constructor
// elsewhere can convert.
constexpr ConversionTables tables = makeTables();

}  // namespace

// Bytes are replaced one for one, so the length stays the same and a file may be converted in
// pieces split anywhere. Convert the same bytes only once: 8Eh becomes 82h, and a second pass
// would make that 80h, another letter. A count of zero or less changes nothing.
void convertMacToPc(uint8_t* bytes, int n) {
  for (int i = 0; i < n; i++) bytes[i] = tables.toPc[bytes[i]];
}

// Undoes convertMacToPc just for the BOTH_WAYS pairs: 82h returns to 8Eh, while 8Bh went out as
// 'a' and stays 'a'. In the other direction B3h becomes '|' and cannot be recovered either. As
// above, a second pass over the same bytes would garble them.
void convertPcToMac(uint8_t* bytes, int n) {
  for (int i = 0; i < n; i++) bytes[i] = tables.toMac[bytes[i]];
}
