/*
 * Covers file names passing between UTF-8 on the host and Macintosh Roman, their HFS comparison
 * and rules, text conversion between the Macintosh and PC character sets, and timestamps in DOS
 * and Macintosh form. The small helpers wrap functions that take a pointer and a length, and show
 * a negative result as "<refused>", so that tables of strings can be compared directly. The date
 * tests fix the process's time zone first, because their expected values are local wall-clock
 * times.
 */
#include "partner/names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "partner/charset.h"
#include "partner/dates.h"

namespace {

// The string is built from the returned count, so it doesn't depend on a terminator in the buffer.
std::string macOf(const char* host) {
  uint8_t mac[MAC_NAME_LIMIT + 1];
  const int n = macNameFromHost(host, mac, MAC_NAME_LIMIT);
  return n < 0 ? std::string("<refused>") : std::string(reinterpret_cast<char*>(mac), n);
}

// The input goes in by length, so a NUL inside the name reaches the converter. The result is read
// up to its terminator.
std::string hostOf(const std::string& mac) {
  char host[HOST_NAME_CAP];
  const int n = hostNameFromMac(reinterpret_cast<const uint8_t*>(mac.data()),
                                static_cast<int>(mac.size()), host, sizeof host);
  return n < 0 ? std::string("<refused>") : std::string(host);
}

// Only the sign of the comparison has a meaning, so it is reduced to -1, 0 or 1 for exact checks.
int compare(const std::string& a, const std::string& b) {
  const int r =
      compareMacNames(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int>(a.size()),
                      reinterpret_cast<const uint8_t*>(b.data()), static_cast<int>(b.size()));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace

TEST(Names, HostAndMacintoshSpellings) {
  struct Case {
    const char* host;
    const char* mac;
  } cases[] = {
      {"Letters", "Letters"},
      {"Q&A:Notes", "Q&A/Notes"},          // "/" on the Macintosh is ":" on the host
      {"Caf\xC3\xA9", "Caf\x8E"},          // precomposed é
      {"Cafe\xCC\x81", "Caf\x8E"},         // decomposed, as macOS writes it
      {"\xE2\x84\xA2 mark", "\xAA mark"},  // ™
      {"Apple \xEF\xA3\xBF", "Apple \xF0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(macOf(c.host), c.mac) << c.host;
    // The decomposed spelling has no way back: it becomes 8Eh like the precomposed one, and 8Eh
    // always returns as the precomposed form.
    if (strcmp(c.host, "Cafe\xCC\x81") != 0) {
      EXPECT_EQ(hostOf(c.mac), c.host) << c.host;
    }
  }
}

TEST(Names, UnusableNamesAreRefused) {
  EXPECT_EQ(macOf("\xE4\xB8\xAD"), "<refused>");  // not in Macintosh Roman
  EXPECT_EQ(macOf("bad\xC3"), "<refused>");       // broken UTF-8
  EXPECT_EQ(macOf("\xC0\xAF"), "<refused>");      // overlong "/"
  EXPECT_EQ(hostOf(""), "<refused>");
  EXPECT_EQ(hostOf("a:b"), "<refused>");
  // The explicit length keeps the NUL and the "b"; built from the literal alone, the string would
  // end after "a".
  EXPECT_EQ(hostOf(std::string("a\0b", 3)), "<refused>");
}

TEST(Names, HfsOrderIgnoresCaseOnly) {
  EXPECT_EQ(compare("letters", "LETTERS"), 0);
  EXPECT_EQ(compare("\x8A", "\x80"), 0);  // ä and Ä
  EXPECT_EQ(compare("a", "b"), -1);
  // By plain byte value "B" (42h) would come before "a" (61h), so this shows that letters are
  // folded before they are ordered.
  EXPECT_EQ(compare("B", "a"), 1);
  EXPECT_EQ(compare("ab", "a"), 1);
  EXPECT_NE(compare("\x8E", "e"), 0);  // accents count
}

// The limit is 31 characters. A leading period is refused, which also keeps out the "._" names
// that sidecars use. A "/" is allowed because it is stored as ":" on the host.
TEST(Names, NewNamesFollowHfsRules) {
  const std::string ok31(31, 'n'), long32(32, 'n');
  struct Case {
    std::string name;
    int valid;
  } cases[] = {
      {"Report", 1},    {ok31, 1},  {long32, 0},
      {"", 0},          {"a:b", 0}, {".hidden", 0},
      {"..", 0},        {"._x", 0}, {std::string("a\0b", 3), 0},
      {"Q&A/Notes", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validNewMacName(reinterpret_cast<const uint8_t*>(c.name.data()),
                              static_cast<int>(c.name.size())),
              c.valid)
        << c.name;
  }
}

// A pair marked both ways counts in both tables, a one-way pair in one. No entry would leave a
// character without a conversion, and two would make its result ambiguous. Only codes from 80h up
// are checked.
TEST(Charset, TableCoversEachDirectionOnce) {
  int toPc[256] = {}, toMac[256] = {};
  for (int i = 0; i < charTableSize; i++) {
    const CharPair& p = charTable[i];
    if (p.direction != TO_MAC) toPc[p.mac]++;
    if (p.direction != TO_PC) toMac[p.pc]++;
  }
  for (int c = 0x80; c < 0x100; c++) {
    EXPECT_EQ(toPc[c], 1) << "Macintosh character " << c;
    EXPECT_EQ(toMac[c], 1) << "PC character " << c;
  }
}

TEST(Charset, ConvertsBothWays) {
  // "Größe über 5 £", Macintosh Roman and code page 437.
  const uint8_t mac[] = {'G', 'r', 0x9A, 0xA7, 'e', ' ',  0x9F, 'b',
                         'e', 'r', ' ',  '5',  ' ', 0xA3, '\r'};
  const uint8_t pc[] = {'G', 'r', 0x94, 0xE1, 'e', ' ',  0x81, 'b',
                        'e', 'r', ' ',  '5',  ' ', 0x9C, '\r'};
  uint8_t b[sizeof mac];
  // Conversion works in place, one byte for one byte, so the length stays the same and the
  // carriage return at the end passes through.
  memcpy(b, mac, sizeof mac);
  convertMacToPc(b, sizeof b);
  EXPECT_EQ(memcmp(b, pc, sizeof pc), 0);
  convertPcToMac(b, sizeof b);
  EXPECT_EQ(memcmp(b, mac, sizeof mac), 0);
  // Characters without a counterpart get their nearest equivalent.
  uint8_t m[] = {0xD2, 0xD3, 0xC9, 0xCB};  // “ ” … À
  convertMacToPc(m, sizeof m);
  EXPECT_EQ(memcmp(m, "\"\".A", 4), 0);
  uint8_t p[] = {0xC4, 0xB3, 0xDB};  // ─ │ █
  convertPcToMac(p, sizeof p);
  EXPECT_EQ(memcmp(p, "-|#", 3), 0);
  // Every pair marked both ways survives the round trip.
  for (int i = 0; i < charTableSize; i++) {
    // One-way pairs are skipped because they lose information: both curly quotes above become the
    // same straight quote, which can't tell which one it was.
    if (charTable[i].direction != BOTH_WAYS) continue;
    uint8_t c = charTable[i].mac;
    convertMacToPc(&c, 1);
    convertPcToMac(&c, 1);
    EXPECT_EQ(c, charTable[i].mac);
  }
  // ASCII passes unchanged.
  uint8_t ascii[128];
  for (int i = 0; i < 128; i++) ascii[i] = static_cast<uint8_t>(i);
  convertMacToPc(ascii, 128);
  convertPcToMac(ascii, 128);
  for (int i = 0; i < 128; i++) EXPECT_EQ(ascii[i], i);
}

TEST(Dates, PackedDosWords) {
  setenv("TZ", "UTC0", 1);
  tzset();
  uint16_t d, t;
  // A time too early for the format is raised to its first day, 1980-01-01 at midnight, instead of
  // giving a negative year.
  packDosStamp(0, &d, &t);  // 1970: before DOS dates begin
  EXPECT_EQ(d, (1 << 5) | 1);
  EXPECT_EQ(t, 0);
  // The date word holds the year since 1980, the month and the day: 1989 gives 9. The time word
  // counts seconds in twos, so 31 is stored as 15 and comes back as 30.
  packDosStamp(599616000 + 13 * 3600 + 45 * 60 + 31, &d, &t);  // 1989-01-01 13:45:31
  EXPECT_EQ(d, (9 << 9) | (1 << 5) | 1);
  EXPECT_EQ(t, (13 << 11) | (45 << 5) | 15);
  time_t back;
  ASSERT_EQ(unpackDosStamp(d, t, &back), 1);
  EXPECT_EQ(back, 599616000 + 13 * 3600 + 45 * 60 + 30);
  // In order: an all-zero date, month 0, month 13, day 0, hour 24 and minute 60. The bit fields
  // are wide enough to hold such values, so unpacking has to check the ranges.
  struct Bad {
    uint16_t date, time;
  } bad[] = {{0, 0},
             {(9 << 9) | 1, 0},
             {(9 << 9) | (13 << 5) | 1, 0},
             {(9 << 9) | (1 << 5), 0},
             {(9 << 9) | (1 << 5) | 1, 24 << 11},
             {(9 << 9) | (1 << 5) | 1, 60 << 5}};
  for (const Bad& b : bad)
    EXPECT_EQ(unpackDosStamp(b.date, b.time, &back), 0) << b.date << " " << b.time;
}

TEST(Dates, MacintoshSeconds) {
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(macSecondsOf(0), 2082844800u);
  EXPECT_EQ(hostTimeOfMacSeconds(2082844800u), 0);
  EXPECT_EQ(hostTimeOfMacSeconds(macSecondsOf(599616000)), 599616000);
  // The result is unsigned, so a time before 1904 is held at 0; wrapped around, it would become a
  // date far in the future.
  EXPECT_EQ(macSecondsOf(-2082844800LL - 10), 0u);  // before 1904
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);    // local wall-clock time
  tzset();
  EXPECT_EQ(macSecondsOf(0), 2082844800u + 3600);
  EXPECT_EQ(hostTimeOfMacSeconds(2082844800u + 3600), 0);
  // Summer time puts this date two hours ahead of UTC, while the one above is one hour ahead. The
  // round trip works only if each direction uses the offset in force on that date.
  const time_t summer = 1561939200;  // 2019-07-01 00:00 UTC, 02:00 local
  EXPECT_EQ(hostTimeOfMacSeconds(macSecondsOf(summer)), summer);
  unsetenv("TZ");
  tzset();
}
