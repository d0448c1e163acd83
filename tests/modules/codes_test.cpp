/*
 * Checks the table of three-character codes, the search from name to number and back, the reading
 * and writing of decimal and hex parameters, and the fixed opening codes. Numbers run from 1 to
 * CODE_COUNT, and what lies outside maps to a marker name or to -1. The name search exists twice,
 * by hash table and by halving, and the last test holds one against the other.
 */
#include "modules/common/codes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// No length is passed: codeNumber gets three bytes, so a two-letter name needs its blank.
int numberOf(const char *name) { return codeNumber(reinterpret_cast<const uint8_t *>(name)); }

int decimalOf(const std::string &text) {
  return parseDecimal(reinterpret_cast<const uint8_t *>(text.data()),
                      static_cast<int>(text.size()));
}

TEST(Codes, EveryNumberRoundTripsThroughItsName) {
  for (int n = 1; n <= CODE_COUNT; n++) {
    const char *name = codeName(n);
    ASSERT_EQ(std::strlen(name), 3u) << n;
    EXPECT_EQ(numberOf(name), n) << name;
  }
  // Strictly rising names mean a sorted table without duplicates, which a search by halving
  // depends on.
  for (int i = 1; i < CODE_COUNT; i++)
    EXPECT_LT(std::memcmp(codesByName[i - 1].name, codesByName[i].name, 3), 0) << i;
}

TEST(Codes, NamesAndNumbersFromTheList) {
  struct Case {
    const char *name;
    int number;
  } cases[] = {
      {"TAB", CODE_TAB},
      {"TAB", 1},
      {"DID", 241},
      {"HEX", 100},
      {"WWW", 122},
      {"FN ", 19},
      {"DC ", 87},
      {"FM ", 113},
      {"HM ", 114},
      {"FNA", 219},
      {"MG9", 185},
      {"MGE", 196},
      {"SFL", 73},
      // Not codes: a two-letter name without its blank or with another
      // letter, lower case, control bytes.
      {"FN\x1e", -1},
      {"FNQ", -1},
      {"tab", -1},
      {"~~~", -1},
      {"\x1b\x1d\x1e", -1},
      {"AAA", -1},
      {"ZZZ", -1},
  };
  for (const Case &c : cases) EXPECT_EQ(numberOf(c.name), c.number) << c.name;
  EXPECT_STREQ(codeName(CODE_FN), "FN ");
  EXPECT_STREQ(codeName(241), "DID");
  // Numbers outside 1 to 241 give "~~~", which is itself no code, so it cannot be turned back into
  // a number by mistake.
  EXPECT_STREQ(codeName(0), "~~~");
  EXPECT_STREQ(codeName(242), "~~~");
  EXPECT_STREQ(codeName(-1), "~~~");
  // The blank sorts before letters: "DC " stands right before "DCA".
  int dc = 0;
  while (dc < CODE_COUNT && std::strcmp(codesByName[dc].name, "DC ") != 0) dc++;
  // If "DC " were missing, dc would equal CODE_COUNT, and this stops the test before it reads past
  // the table.
  ASSERT_LT(dc + 1, CODE_COUNT);
  EXPECT_STREQ(codesByName[dc + 1].name, "DCA");
  EXPECT_STREQ(codesByName[0].name, "AFR");
  EXPECT_STREQ(codesByName[CODE_COUNT - 1].name, "XYW");
}

TEST(Codes, DecimalParameters) {
  struct Case {
    const char *text;
    int value;
  } cases[] = {
      {"0", 0},
      {"00", 0},
      {"255", 255},
      {"-3", -3},
      {"+12", 12},
      {"12x", 12},
      {"", 0},
      {"-", 0},
      {"x5", 0},
      {"007", 7},
      {"1\x1f"
       "2",
       1},
      // Past the range a number stops at its limit, with its sign.
      {"4294967297", 99999999},
      {"-2147483648", -99999999},
      {"99999999", 99999999},
      {"100000000", 99999999},
  };
  // An optional sign, then digits up to the first other byte; no digits give 0. 4294967297 is 2^32
  // + 1 and would wrap to 1 in 32 bits, hence the limit.
  for (const Case &c : cases) EXPECT_EQ(decimalOf(c.text), c.value) << c.text;
  EXPECT_EQ(decimalOf("-3") & 0xFF, 0xFD);
  // The length bounds the digits.
  EXPECT_EQ(parseDecimal(reinterpret_cast<const uint8_t *>("1234"), 2), 12);
}

// Bytes below 0x40 count from '0' and the others from 0x37, without a check that they are hex
// digits. So 'a' is 42, and "a0" gives 42 * 16 = 672, of which the low byte 0xA0 remains.
TEST(Codes, HexParametersFollowTheReadersDigitRule) {
  EXPECT_EQ(parseHexByte('A', '9'), 0xA9);
  EXPECT_EQ(parseHexByte('0', 'F'), 0x0F);
  EXPECT_EQ(parseHexByte('F', 'F'), 0xFF);
  EXPECT_EQ(hexDigitValue('9'), 9);
  EXPECT_EQ(hexDigitValue(':'), 10);  // below 0x40: a "digit"
  EXPECT_EQ(hexDigitValue('a'), 0x61 - 0x37);
  EXPECT_EQ(parseHexByte('a', '0'), ((0x61 - 0x37) * 16) & 0xFF);
}

TEST(Codes, FormattingNumbers) {
  struct Case {
    int value;
    const char *text;
  } cases[] = {{0, "0"},   {7, "7"},         {255, "255"},
               {-3, "-3"}, {65535, "65535"}, {INT_MIN, "-2147483648"}};
  for (const Case &c : cases) {
    // The longest number, INT_MIN, takes 11 characters. The text is measured by the returned
    // length, not by a NUL.
    uint8_t out[12] = {};
    int n = formatDecimal(out, c.value);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), n), c.text);
  }
  uint8_t hex[2];
  formatHexByte(hex, 0xA9);
  EXPECT_EQ(hex[0], 'A');
  EXPECT_EQ(hex[1], '9');
  // Only the low byte is written: 0x105 becomes "05".
  formatHexByte(hex, 0x105);
  EXPECT_EQ(hex[0], '0');
  EXPECT_EQ(hex[1], '5');
}

TEST(Codes, OpeningCodes) {
  std::string expected =
      "\x1b\x1d"
      "DID12\x1f\x1e"
      "\x1b\x1d"
      "RSM00\x1f"
      "00\x1f"
      "10\x1f"
      "74\x1f\x1e"
      "\x1b\x1d"
      "STB";
  // With the 9 values and 11 zeros below this makes 40 parameters, each ended by 0x1F; a single
  // 0x1E closes the code. The literals above are split so that no hex escape swallows the digits
  // or letters behind it.
  for (int i = 0; i < 20; i++) expected += "00\x1f";
  for (const char *stop : {"04", "21", "08", "42", "10", "84", "21", "08", "40"})
    expected += std::string(stop) + "\x1f";
  for (int i = 0; i < 11; i++) expected += "00\x1f";
  expected += "\x1e";
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(openingCodes), openingCodesLength),
            expected);
}

}  // namespace

namespace {

TEST(Codes, TheHashTableAgreesWithTheHalvingSearch) {
  // Every name of blanks, digits and capitals, and bytes no name holds.
  const std::string symbols = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ~a\x1e\xc1\xff";
  // Agreement alone would also hold if both searches missed the same name. Counting the hits over
  // all 42 * 42 * 42 names shows that every code is found and nothing else is.
  int found = 0;
  for (char a : symbols)
    for (char b : symbols)
      for (char c : symbols) {
        // char may be signed, so the bytes 0xC1 and 0xFF are cast before they serve as table
        // input.
        const uint8_t name[3] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                                 static_cast<uint8_t>(c)};
        int number = codeNumber(name);
        ASSERT_EQ(number, codeNumberBySearch(name)) << a << b << c;
        found += number != CODE_UNKNOWN;
      }
  EXPECT_EQ(found, CODE_COUNT);
}

}  // namespace
