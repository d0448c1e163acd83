/*
 * Checks the fixed-width text that the two file panes show for an entry, first one field at a time
 * and then as whole rows. Small helpers pack dates and times and build PC entries, so the cases
 * can be written in readable values. Each formatter fills a buffer supplied by the caller, sized
 * here for the field plus its terminator. The row test joins the same fields, so a change in the
 * width of one shows up there as well.
 */
#include "files/rowformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The year counted from 1980 starts at bit 9, the month at bit 5 and the day at bit 0. 12 May 1988
// gives 8 * 512 + 5 * 32 + 12 = 4268. Seven bits hold the year, so 2107 is the last one that fits.
constexpr uint16_t dosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// The low five bits, which hold the seconds in steps of two, stay zero.
constexpr uint16_t dosTime(int hour, int minute) {
  return static_cast<uint16_t>(hour << 11 | minute << 5);
}

TEST(RowFormat, Dates) {
  const struct {
    uint16_t date;
    const char *text;
  } cases[] = {
      {0, "00-00-80"},
      {dosDate(1988, 5, 12), "05-12-88"},
      {dosDate(1999, 12, 31), "12-31-99"},
      {dosDate(2000, 1, 1), "01-01-00"},
      {dosDate(2107, 9, 3), "09-03-07"},
  };
  // The year is shown modulo 100, so 2107 reads 07. A zero date is not blanked: it shows month 0,
  // day 0 and year 80.
  for (const auto &c : cases) {
    char out[9];
    formatDate(c.date, out);
    EXPECT_STREQ(out, c.text);
  }
}

TEST(RowFormat, Times) {
  const struct {
    uint16_t time;
    const char *text;
  } cases[] = {
      {0, "12:00a"},
      {dosTime(9, 5), " 9:05a"},
      {dosTime(11, 59), "11:59a"},
      {dosTime(12, 0), "12:00p"},
      {dosTime(13, 7), " 1:07p"},
      {dosTime(23, 30), "11:30p"},
      {static_cast<uint16_t>(dosTime(10, 10) | 0x1F), "10:10a"},  // seconds are not shown
  };
  // Hours 0 and 12 both show as 12, told apart by a and p, and one-digit hours get a leading
  // blank.
  for (const auto &c : cases) {
    char out[7];
    formatTime(c.time, out);
    EXPECT_STREQ(out, c.text);
  }
}

TEST(RowFormat, Sizes) {
  const struct {
    uint32_t size;
    const char *text;
  } cases[] = {
      {0, "       0"},         {1234, "    1234"},        {99999999, "99999999"},
      {100000000, "  97657K"}, {0xFFFFFFFFu, "4194304K"},
  };
  // Nine digits do not fit the eight places, so larger sizes are given in K, rounded up: 100000000
  // / 1024 is 97656.25 and shows as 97657K. The largest size guards the rounding, since adding
  // 1023 to it in 32 bits would wrap and show 0K.
  for (const auto &c : cases) {
    char out[9];
    formatSize(c.size, out);
    EXPECT_STREQ(out, c.text);
  }
}

// Fields not passed stay zero, and copying one byte less than the array keeps the name terminated.
PcEntry pc(const char *name, uint8_t attr, uint32_t size = 0) {
  PcEntry e{};
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.attr = attr;
  e.size = size;
  return e;
}

TEST(RowFormat, PcNames) {
  const struct {
    const char *name;
    uint8_t attr;
    const char *field;
  } cases[] = {
      {"README.TXT", 0x20, "README  .TXT"},
      {"AUTOEXEC.BAT", 0x20, "AUTOEXEC.BAT"},
      {"A.B", 0x20, "A       .B  "},
      {"README", 0x20, "README      "},
      {"OLD.DIR", 0x10, "OLD.DIR     "},
      {"..", 0x10, "..          "},
      {"OLD.DIR", 0x11, "OLD     .DIR"},  // not exactly 10h: a file
      {"lower.c", 0x20, "LOWER   .C  "},
      {"ABCDEFGHIJ.K", 0x20, "ABCDEFGH.K  "},  // base cut at 8
      {"A.BCDEFGHIJK", 0x20, "A       .BCD"},  // extension cut at 3
  };
  // Files are split at the dot into 8 and 3 places, while directories are written as they stand,
  // which keeps ".." whole.
  for (const auto &c : cases) {
    char out[13];
    PcEntry e = pc(c.name, c.attr);
    formatPcName(&e, out);
    EXPECT_STREQ(out, c.field) << c.name;
  }
}

TEST(RowFormat, MacNames) {
  const struct {
    const char *name;
    const char *field;
    int shown;
  } cases[] = {
      {":", ":           ", 1},
      {"::", "::          ", 2},
      {"Letters:", "Letters     ", 7},
      {"A:", "A:          ", 2},
      {"Annual Report 1988", "Annual Repor", 18},
      {"Exactly12chr", "Exactly12chr", 12},
  };
  // The trailing colon is dropped only from names longer than two characters. The shown length is
  // taken before the cut to 12, hence 18 for Annual Report 1988.
  for (const auto &c : cases) {
    char out[13];
    formatMacName(c.name, out);
    EXPECT_STREQ(out, c.field) << c.name;
    EXPECT_EQ(macShownLength(c.name), c.shown) << c.name;
  }
}

TEST(RowFormat, WholeRows) {
  PcEntry file = pc("README.TXT", 0x20, 1234);
  file.date = dosDate(1988, 5, 12);
  file.time = dosTime(9, 5);
  file.tagged = 1;
  char row[ROW_WIDTH + 1];
  formatPcRow(&file, row);
  EXPECT_EQ(std::string(row),
            "\x1A"
            "README  .TXT    1234 05-12-88  9:05a");

  // The size 4096 is not shown, because <DIR> takes its field.
  PcEntry dir = pc("SUB", 0x10, 4096);
  formatPcRow(&dir, row);
  EXPECT_EQ(std::string(row), " SUB            <DIR> 00-00-80 12:00a");

  MacEntry folder{};
  std::strcpy(folder.name, "Letters:");
  folder.kind = ':';
  folder.date = dosDate(1990, 1, 2);
  folder.time = dosTime(12, 0);
  formatMacRow(&folder, row);
  EXPECT_EQ(std::string(row), " Letters      <FOLDR> 01-02-90 12:00p");

  MacEntry volumeLevel{};
  std::strcpy(volumeLevel.name, ":");
  volumeLevel.kind = '!';
  formatMacRow(&volumeLevel, row);
  EXPECT_EQ(std::string(row), " :              <VOL> 00-00-80 12:00a");

  // A kind other than ':' and '!' shows its size.
  MacEntry text{};
  std::strcpy(text.name, "A very long Macintosh name");
  text.kind = 'T';
  text.size = 7;
  formatMacRow(&text, row);
  EXPECT_EQ(std::string(row), " A very long        7 00-00-80 12:00a");
  EXPECT_EQ(std::strlen(row), static_cast<size_t>(ROW_WIDTH));
}

}  // namespace
