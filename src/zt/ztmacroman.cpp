/*
 * Converts names between Macintosh Roman and UTF-8 with one 128-entry table, read by index in one
 * direction and searched by value in the other. Going out, each byte becomes a code point and then
 * one to three UTF-8 bytes. Coming in, code points are decoded strictly, a letter and a following
 * combining accent are merged, and the result is looked up as a byte. The functions share constant
 * tables alone, so their calls need no order.
 */
#include "zt/ztmacroman.h"

#include <cstdint>
#include <cstring>

// Indexed by byte - 80h; the row comments give the first byte of each row. Byte 8Eh is entry 14,
// 0x00E9. No entry is below 0x80, so a code point never has both an ASCII and a table byte.
const unsigned short ztMacRomanUnicode[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

namespace {

// Writes three bytes at most, so cp must be below 0x10000, which ASCII and the 16-bit table
// entries are. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | cp >> 6));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | cp >> 12));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The next code point of a UTF-8 string, advancing *at; -1 for a byte
// sequence that is not UTF-8 (overlong forms and surrogates included).
long nextCodePoint(const unsigned char** at) {
  const unsigned char* p = *at;
  int extra = p[0] < 0x80             ? 0
              : (p[0] & 0xE0) == 0xC0 ? 1
              : (p[0] & 0xF0) == 0xE0 ? 2
              : (p[0] & 0xF8) == 0xF0 ? 3
                                      : -1;
  if (extra < 0) return -1;
  // The mask keeps the payload bits of the lead byte: 1Fh, 0Fh or 07h for one, two or three
  // further bytes. C3 A9 gives 3, then 3 << 6 | 29h = E9h.
  long cp = extra == 0 ? p[0] : p[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    // The terminating NUL fails this test too, so a sequence cut short by the end of the string is
    // refused before anything past it is read.
    if ((p[i] & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  // The smallest code point that needs each length: C1 81 would decode to 41h, below 80h, and is
  // refused as overlong.
  const long least[] = {0, 0x80, 0x800, 0x10000};
  if (cp < least[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return -1;
  *at = p + extra + 1;
  return cp;
}

// Decomposed spellings of the accented letters of Macintosh Roman (a base
// letter and a combining mark, as macOS writes names): the precomposed
// character they stand for.
struct Composition {
  unsigned short base, mark, composed;
};
// Each composed value also stands in ztMacRomanUnicode, so a pair found here always has a byte in
// macByteOf.
const Composition COMPOSITIONS[] = {
    {'A', 0x0300, 0x00C0}, {'A', 0x0301, 0x00C1}, {'A', 0x0302, 0x00C2}, {'A', 0x0303, 0x00C3},
    {'A', 0x0308, 0x00C4}, {'A', 0x030A, 0x00C5}, {'C', 0x0327, 0x00C7}, {'E', 0x0300, 0x00C8},
    {'E', 0x0301, 0x00C9}, {'E', 0x0302, 0x00CA}, {'E', 0x0308, 0x00CB}, {'I', 0x0300, 0x00CC},
    {'I', 0x0301, 0x00CD}, {'I', 0x0302, 0x00CE}, {'I', 0x0308, 0x00CF}, {'N', 0x0303, 0x00D1},
    {'O', 0x0300, 0x00D2}, {'O', 0x0301, 0x00D3}, {'O', 0x0302, 0x00D4}, {'O', 0x0303, 0x00D5},
    {'O', 0x0308, 0x00D6}, {'U', 0x0300, 0x00D9}, {'U', 0x0301, 0x00DA}, {'U', 0x0302, 0x00DB},
    {'U', 0x0308, 0x00DC}, {'a', 0x0300, 0x00E0}, {'a', 0x0301, 0x00E1}, {'a', 0x0302, 0x00E2},
    {'a', 0x0303, 0x00E3}, {'a', 0x0308, 0x00E4}, {'a', 0x030A, 0x00E5}, {'c', 0x0327, 0x00E7},
    {'e', 0x0300, 0x00E8}, {'e', 0x0301, 0x00E9}, {'e', 0x0302, 0x00EA}, {'e', 0x0308, 0x00EB},
    {'i', 0x0300, 0x00EC}, {'i', 0x0301, 0x00ED}, {'i', 0x0302, 0x00EE}, {'i', 0x0308, 0x00EF},
    {'n', 0x0303, 0x00F1}, {'o', 0x0300, 0x00F2}, {'o', 0x0301, 0x00F3}, {'o', 0x0302, 0x00F4},
    {'o', 0x0303, 0x00F5}, {'o', 0x0308, 0x00F6}, {'u', 0x0300, 0x00F9}, {'u', 0x0301, 0x00FA},
    {'u', 0x0302, 0x00FB}, {'u', 0x0308, 0x00FC}, {'y', 0x0308, 0x00FF}, {'Y', 0x0308, 0x0178},
};

// The character a base followed by a combining mark stands for; -1 when
// Macintosh Roman has no such letter.
long composed(long base, long mark) {
  for (const Composition& c : COMPOSITIONS)
    if (c.base == base && c.mark == mark) return c.composed;
  return -1;
}

// The table searched backwards: 0x00E9 is found at entry 14 and gives 8Eh; -1 when no entry
// matches.
int macByteOf(long cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int i = 0; i < 128; ++i)
    if (ztMacRomanUnicode[i] == cp) return 0x80 + i;
  return -1;
}

}  // namespace

std::string macRomanToUtf8(const char* mac) {
  std::string out;
  // Read as unsigned char, because a plain char may be signed and would make the table index
  // negative.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(mac); *p; ++p)
    appendUtf8(&out, *p < 0x80 ? *p : ztMacRomanUnicode[*p - 0x80]);
  return out;
}

int utf8ToMacRoman(const char* utf8, char* out, int size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  int n = 0;
  while (*p) {
    long cp = nextCodePoint(&p);
    // A letter and its combining accent become the accented letter.
    const unsigned char* after = p;
    // Looks one code point ahead without moving p. If that one is malformed or no accent, the next
    // round meets it again and judges it by itself. An accent without a composition is then
    // refused there, as the table holds no combining marks.
    long mark = cp >= 0 && *after ? nextCodePoint(&after) : -1;
    long both = mark >= 0x0300 && mark <= 0x036F ? composed(cp, mark) : -1;
    if (both >= 0) {
      cp = both;
      p = after;
    }
    int byte = cp < 0 ? -1 : macByteOf(cp);
    // One byte is kept for the NUL, so a size of 64 takes 63 characters.
    if (byte < 0 || n + 1 >= size) {
      if (size > 0) out[0] = '\0';
      return 0;
    }
    out[n++] = static_cast<char>(byte);
  }
  if (size <= 0) return 0;
  out[n] = '\0';
  return 1;
}
