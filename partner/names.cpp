/*
 * Converts item names between Macintosh Roman bytes and UTF-8 host names, orders them without
 * regard to case, and decides which may be created or treated as hidden files. A host name is
 * decoded one code point at a time, joined with a following accent, and looked up in the Roman
 * table; the way back reads the same table by index. Both directions swap "/" and ":", and both
 * refuse a name they cannot convert whole rather than shorten it. The only shared data are
 * constant tables, so calls may come in any order.
 */
#include "partner/names.h"

#include <cstring>

// Indexed by the byte minus 80h: 8Ah is entry 10, 00E4h. macByteOf searches it backwards, so each
// code point may appear only once.
const uint16_t macRomanUnicode[128] = {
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

// Decomposed spellings of the accented letters of Macintosh Roman: base
// letter, combining mark, precomposed character.
struct Composition {
  // Base letter and combining mark as two code points, and the single code point that replaces
  // them.
  uint16_t base, mark, composed;
};
const Composition compositions[] = {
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

// Upper-case partners of the lower-case letters of Macintosh Roman 80h-FFh
// (0 where a character has none): the case folding HFS applies.
struct CasePair {
  uint8_t lower, upper;
};
// Both columns are Macintosh Roman bytes, not Unicode: 8Ah (00E4h) folds to 80h (00C4h).
constexpr CasePair casePairs[] = {
    {0x8A, 0x80}, {0x8C, 0x81}, {0x8D, 0x82}, {0x8E, 0x83}, {0x96, 0x84}, {0x9A, 0x85},
    {0x9F, 0x86}, {0x87, 0xE7}, {0x88, 0xCB}, {0x89, 0xE5}, {0x8B, 0xCC}, {0x8F, 0xE9},
    {0x90, 0xE6}, {0x91, 0xE8}, {0x92, 0xEA}, {0x93, 0xED}, {0x94, 0xEB}, {0x95, 0xEC},
    {0x97, 0xEE}, {0x98, 0xF1}, {0x99, 0xEF}, {0x9B, 0xCD}, {0x9C, 0xF2}, {0x9D, 0xF4},
    {0x9E, 0xF3}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0xCF, 0xCE}, {0xD8, 0xD9},
};

struct FoldTable {
  uint8_t upper[256];
};

// Starts with each byte mapped to itself, then overwrites the lower-case letters, so characters
// without case compare as themselves. Being constexpr, the table is built at compile time and
// needs no set-up call.
constexpr FoldTable makeFoldTable() {
  FoldTable t = {};
  for (int c = 0; c < 256; c++) t.upper[c] = static_cast<uint8_t>(c);
  for (int c = 'a'; c <= 'z'; c++) t.upper[c] = static_cast<uint8_t>(c - 32);
  for (const CasePair& p : casePairs) t.upper[p.lower] = p.upper;
  return t;
}

constexpr FoldTable foldTable = makeFoldTable();

// Macintosh Roman byte of a code point, or -1.
int macByteOf(uint32_t cp) {
  // NUL ends a host name and is refused in a Macintosh name, so it has no byte here.
  if (cp == 0) return -1;
  if (cp < 0x80) return cp == ':' ? '/' : static_cast<int>(cp);
  for (int i = 0; i < 128; i++) {
    if (macRomanUnicode[i] == cp) return 0x80 + i;
  }
  return -1;
}

// Decodes one UTF-8 sequence at s; returns its length, or 0 when invalid.
int decodeUtf8(const unsigned char* s, uint32_t* cp) {
  if (s[0] < 0x80) {
    *cp = s[0];
    return 1;
  }
  int n;
  uint32_t v;
  if ((s[0] & 0xE0) == 0xC0) {
    n = 2;
    v = s[0] & 0x1F;
  } else if ((s[0] & 0xF0) == 0xE0) {
    n = 3;
    v = s[0] & 0x0F;
  } else if ((s[0] & 0xF8) == 0xF0) {
    n = 4;
    v = s[0] & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i < n; i++) {
    // The NUL that ends the string is no continuation byte, so a sequence cut off at the end stops
    // here and nothing beyond the string is read.
    if ((s[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (s[i] & 0x3F);
  }
  // Smallest value that needs each length, indexed by the length. It rejects overlong spellings:
  // C0h AFh decodes to 2Fh, which is below 80h, so it cannot pass as a second spelling of "/".
  static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return n;
}

// Three bytes are enough because the Roman table holds 16-bit values; the highest, F8FFh, becomes
// EFh A3h BFh. Writes no NUL.
int encodeUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

uint32_t unicodeOfMacByte(uint8_t b) { return b < 0x80 ? b : macRomanUnicode[b - 0x80]; }

}  // namespace

// The result is counted, not NUL-terminated; an empty host name gives 0.
int macNameFromHost(const char* host, uint8_t* mac, int cap) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(host);
  int n = 0;
  while (*s) {
    uint32_t cp;
    const int len = decodeUtf8(s, &cp);
    if (len == 0) return -1;
    s += len;
    uint32_t mark;
    // Looks one code point ahead for an accent. An invalid sequence there is left unread and fails
    // on the next round.
    const int markLen = *s ? decodeUtf8(s, &mark) : 0;
    if (markLen > 0 && mark >= 0x0300 && mark <= 0x036F) {
      // "e" followed by 0301h becomes 00E9h and then byte 8Eh. A pair not listed leaves the mark
      // in place, and as no combining mark is in the Roman table, the name is then refused.
      for (const Composition& c : compositions) {
        if (c.base == cp && c.mark == mark) {
          cp = c.composed;
          s += markLen;
          break;
        }
      }
    }
    const int b = macByteOf(cp);
    if (b < 0 || n >= cap) return -1;
    mac[n++] = static_cast<uint8_t>(b);
  }
  return n;
}

int hostNameFromMac(const uint8_t* mac, int length, char* host, int cap) {
  if (length <= 0) return -1;
  int n = 0;
  for (int i = 0; i < length; i++) {
    // A ":" cannot be part of a Macintosh name, and letting it through would make it collide with
    // the host spelling of "/".
    if (mac[i] == 0 || mac[i] == ':') return -1;
    const uint32_t cp = mac[i] == '/' ? ':' : unicodeOfMacByte(mac[i]);
    // Keeps room for the longest character and the NUL before encoding. With HOST_NAME_CAP (766)
    // even 255 three-byte characters fit: the last starts at 762, and 765 is below 766.
    if (n + 3 >= cap) return -1;
    n += encodeUtf8(cp, host + n);
  }
  host[n] = 0;
  return n;
}

int compareMacNames(const uint8_t* a, int aLength, const uint8_t* b, int bLength) {
  const uint8_t* f = foldTable.upper;
  const int n = aLength < bLength ? aLength : bLength;
  for (int i = 0; i < n; i++) {
    if (f[a[i]] != f[b[i]]) return f[a[i]] < f[b[i]] ? -1 : 1;
  }
  // When the common part is equal the shorter name comes first: "Ab" against "abc" gives -1.
  return aLength - bLength;
}

int validNewMacName(const uint8_t* name, int length) {
  // The length is tested first, so name[0] is not read for an empty name.
  if (length < 1 || length > MAC_NAME_MAX || name[0] == '.') return 0;
  return memchr(name, ':', length) == nullptr && memchr(name, 0, length) == nullptr;
}

int hiddenFileHostName(const char* hostName) {
  const size_t n = strlen(hostName);
  // The length test drops "" and "."; the underscore test drops the "._name" sidecars.
  if (n < 2 || hostName[0] != '.' || strcmp(hostName, "..") == 0 || hostName[1] == '_') return 0;
  if (strcmp(hostName, ".DS_Store") == 0) return 0;
  return strncmp(hostName, PARTNER_TEMP_PREFIX, strlen(PARTNER_TEMP_PREFIX)) != 0;
}

int hiddenFileMacName(const uint8_t* name, int length) {
  if (length < 2 || length > MAC_NAME_MAX || name[0] != '.') return 0;
  if (memchr(name, ':', length) || memchr(name, 0, length)) return 0;
  char host[HOST_NAME_CAP];
  // The remaining exclusions are defined on host names, so the name is converted and given to
  // hiddenFileHostName.
  return hostNameFromMac(name, length, host, HOST_NAME_CAP) > 0 && hiddenFileHostName(host);
}

int macNameToUtf8(const uint8_t* mac, int length, char* out, int cap) {
  // out must already hold a NUL-terminated string, if only an empty one, because the text is added
  // at its end.
  int n = static_cast<int>(strlen(out));
  for (int i = 0; i < length; i++) {
    char buf[4];
    // Unlike hostNameFromMac this keeps "/" and ":" as they are, since the result is for reading
    // and not a path.
    const int len = encodeUtf8(unicodeOfMacByte(mac[i]), buf);
    // Stops before a character that would not fit together with the NUL, so the cut never splits a
    // UTF-8 sequence.
    if (n + len >= cap) break;
    memcpy(out + n, buf, len);
    n += len;
  }
  out[n] = 0;
  return n;
}
