/*
 * Checks how the tables of both panes are ordered. Most tests sort a small table and compare the
 * resulting names, joined into one string, with the expected sequence. Where a sign or a tie
 * matters, the comparison functions are called directly; they return a negative, zero or positive
 * number. The last test sorts a full table of repeated entries in each order.
 */
#include "files/sorting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The default attribute 0x20 makes an ordinary file; only exactly 0x10 is sorted as a directory.
PcEntry pc(const char *name, uint8_t attr = 0x20, uint32_t size = 0, uint16_t date = 0) {
  PcEntry e{};
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.attr = attr;
  e.size = size;
  e.date = date;
  return e;
}

// The kind has no default because it decides the group: '!' sorts before ':', and both before
// files, except by date.
MacEntry mac(const char *name, uint8_t kind, uint32_t size = 0, uint16_t date = 0) {
  MacEntry e{};
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.kind = kind;
  e.size = size;
  e.date = date;
  return e;
}

// Works for both entry types, as it needs only a name member. No name in these tables contains a
// blank, so the joined string shows the order without ambiguity.
template <typename Entry>
std::string names(const std::vector<Entry> &table) {
  std::string s;
  for (const Entry &e : table) s += std::string(s.empty() ? "" : " ") + e.name;
  return s;
}

struct PcCase {
  int order;
  std::vector<PcEntry> table;
  const char *expected;
};

TEST(SortPc, OrdersFollowTheirRules) {
  // In the second .Ext case A and Z have no extension and lead, then A, AB and C put C.A before
  // B.AB before A.C. OLD.DIR leads its table because it is a directory, whatever its extension.
  const PcCase cases[] = {
      // Name: directories first, byte order of names.
      {SORT_NAME,
       {pc("ZETA"), pc("B.TXT"), pc("SUB", 0x10), pc("A.TXT"), pc("..", 0x10)},
       ".. SUB A.TXT B.TXT ZETA"},
      // .Ext: no extension first, then by extension, equal extensions by name.
      {SORT_EXT,
       {pc("D.COM"), pc("B.BAT"), pc("README"), pc("A.BAT"), pc("OLD.DIR", 0x10)},
       "OLD.DIR README A.BAT B.BAT D.COM"},
      {SORT_EXT, {pc("Z"), pc("A.C"), pc("A"), pc("B.AB"), pc("C.A")}, "A Z C.A B.AB A.C"},
      // Size: directories first, then signed sizes ascending.
      {SORT_SIZE, {pc("BIG", 0x20, 900), pc("D", 0x10, 5), pc("SMALL", 0x20, 3)}, "D SMALL BIG"},
      // Date: only the date word counts, directories are mixed in.
      {SORT_DATE,
       {pc("NEW", 0x20, 0, 0x2000), pc("DIR", 0x10, 0, 0x1000), pc("OLD", 0x20, 0, 0x0800)},
       "OLD DIR NEW"},
      // A directory with another attribute bit counts as a file.
      {SORT_NAME, {pc("B", 0x10), pc("A", 0x11)}, "B A"},
  };
  for (const PcCase &c : cases) {
    // Sorting works in place and the cases are const, so each one is sorted as a copy.
    std::vector<PcEntry> table = c.table;
    sortPcTable(table.data(), static_cast<int>(table.size()), c.order);
    EXPECT_EQ(names(table), c.expected) << "order " << c.order;
  }
}

TEST(SortPc, SizeIsComparedUnsigned) {
  PcEntry huge = pc("HUGE", 0x20, 0x80000000u);
  PcEntry one = pc("ONE", 0x20, 1);
  // Read as a signed number, 0x80000000 would be negative and sort before 1.
  EXPECT_GT(comparePcEntries(&huge, &one, SORT_SIZE), 0);
  PcEntry same = pc("SAME", 0x20, 1);
  // Equal sizes are a tie: the names do not decide, so callers cannot count on a fixed order among
  // them.
  EXPECT_EQ(comparePcEntries(&one, &same, SORT_SIZE), 0);
}

TEST(SortPc, DateIsUnsignedAndIgnoresTime) {
  PcEntry late = pc("LATE", 0x20, 0, 0xF000);
  PcEntry early = pc("EARLY", 0x20, 0, 0x0100);
  // 0xF000 would be negative as a signed 16-bit value and come out earlier than 0x0100.
  EXPECT_GT(comparePcEntries(&late, &early, SORT_DATE), 0);
  PcEntry a = pc("A", 0x20, 0, 0x1234);
  PcEntry b = pc("B", 0x10, 0, 0x1234);
  a.time = 1;
  b.time = 2;
  // The two differ in name, time and attribute, yet tie, because the date word is all that this
  // order looks at.
  EXPECT_EQ(comparePcEntries(&a, &b, SORT_DATE), 0);
}

TEST(SortPc, NoneKeepsTheLoadOrder) {
  std::vector<PcEntry> table = {pc("C"), pc("A", 0x10), pc("B")};
  sortPcTable(table.data(), 3, SORT_NONE);
  EXPECT_EQ(names(table), "C A B");
  sortPcTable(table.data(), 3, SORT_NAME);
  sortPcTable(table.data(), 3, SORT_NONE);  // does not undo the sort
  EXPECT_EQ(names(table), "A B C");
}

struct MacCase {
  int order;
  std::vector<MacEntry> table;
  const char *expected;
};

TEST(SortMac, OrdersFollowTheirRules) {
  const std::vector<MacEntry> folder = {mac("letter", 'T', 10), mac("Zed:", ':'), mac("::", ':'),
                                        mac("Apple", 'T', 5),   mac("Bin:", ':'), mac(":", '!')};
  // Sorting by extension gives the same result as by name, since Macintosh entries have no
  // extension order of their own. The date order ignores kinds, so a folder leads there only when
  // it is older.
  const MacCase cases[] = {
      // ":" first, "::" first among folders, upper case before lower case.
      {SORT_NAME, folder, ": :: Bin: Zed: Apple letter"},
      {SORT_EXT, folder, ": :: Bin: Zed: Apple letter"},
      {SORT_DATE,
       {mac("new", 'T', 0, 300), mac("Old:", ':', 0, 100), mac("mid", 'T', 0, 200)},
       "Old: mid new"},
      {SORT_NONE, folder, "letter Zed: :: Apple Bin: :"},
      // Volumes at volume level.
      {SORT_NAME, {mac("b:", '!'), mac("A:", '!'), mac("a:", '!')}, "A: a: b:"},
  };
  for (const MacCase &c : cases) {
    std::vector<MacEntry> table = c.table;
    sortMacTable(table.data(), static_cast<int>(table.size()), c.order);
    EXPECT_EQ(names(table), c.expected) << "order " << c.order;
  }
}

TEST(SortMac, SizeOrderKeepsKindsGrouped) {
  std::vector<MacEntry> table = {mac("big", 'T', 900), mac("F:", ':', 5), mac("small", 'T', 3),
                                 mac("V:", '!', 99)};
  // The kind outranks the size: the volume of 99 precedes the folder of 5, which precedes the file
  // of 3. Sizes count only within a kind.
  sortMacTable(table.data(), 4, SORT_SIZE);
  EXPECT_EQ(names(table), "V: F: small big");
}

TEST(SortMac, FullTableOfEqualKeysStaysInBounds) {
  // Many equal entries: an ordering fault would walk std::sort out of range.
  std::vector<MacEntry> table(MAX_ENTRIES, mac("same", 'T', 7, 7));
  // Every third entry becomes a folder, which leaves two large groups of identical entries.
  for (int i = 0; i < MAX_ENTRIES; i += 3) table[i] = mac(":x", ':', 1, 1);
  // Relies on the order constants being consecutive, with SORT_NAME lowest and SORT_NONE highest.
  for (int order = SORT_NAME; order <= SORT_NONE; order++) {
    sortMacTable(table.data(), MAX_ENTRIES, order);
  }
  for (int i = 1; i < MAX_ENTRIES; i++) {
    // The folders have date 1 and the files date 7, and folders come first in each sorting order,
    // so the dates must ascend whichever order ran last.
    EXPECT_LE(compareMacEntries(&table[i - 1], &table[i], SORT_DATE), 0);
  }
}

}  // namespace
