// Tags on the in-memory tables of both panes: by hand, by pattern, over a
// pane, and the totals line of Group mode.
#include "files/tagging.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/textscreen.h"

namespace {

constexpr uint8_t LO = 0x07;
constexpr uint8_t HI = 0x0F;

class Tagging : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessBegin();
    detectVideo();
    ASSERT_EQ(allocateBuffers(), 1);
    settings.loLightAttr = LO;
    settings.hiLightAttr = HI;
    settings.barAttr = 0x70;
    activePane = PC_PANE;
    barIndex = 0;
    paneTop[0] = paneTop[1] = paneCount[0] = paneCount[1] = 0;
    linkUp = 1;
  }
  // PC entries; a name ending in "/" is a directory.
  static void pcTable(const std::vector<std::string>& names, uint32_t size = 100) {
    for (size_t i = 0; i < names.size(); ++i) {
      PcEntry* e = &pcEntries[i];
      std::memset(e, 0, sizeof *e);
      std::string n = names[i];
      e->attr = 0x20;
      if (n.back() == '/') n.pop_back(), e->attr = ATTR_DIRECTORY;
      std::strcpy(e->name, n.c_str());
      e->size = size;
    }
    paneCount[PC_PANE] = static_cast<int16_t>(names.size());
  }
  // Macintosh entries; the kind is the last character for ":" and "!".
  static void macTable(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
      MacEntry* e = &macEntries[i];
      std::memset(e, 0, sizeof *e);
      std::strcpy(e->name, names[i].c_str());
      char last = names[i].back();
      e->kind = last == ':' || last == '!' ? static_cast<uint8_t>(last) : 'F';
      e->size = 10;
    }
    paneCount[MAC_PANE] = static_cast<int16_t>(names.size());
  }
  static std::string tags(int pane) {
    std::string s;
    for (int i = 0; i < paneCount[pane]; ++i) s += *tagOf(pane, i) ? '1' : '0';
    return s;
  }
  static void setTags(int pane, const std::string& t) {
    for (size_t i = 0; i < t.size(); ++i) *tagOf(pane, static_cast<int>(i)) = t[i] == '1';
  }
  static void wild(int flag, const char* typed) {
    keyboardPushText(typed);
    keyboardPush(KEYWORD_ENTER);
    wildTag(flag);
    EXPECT_EQ(keyboardQueued(), 0);
  }
};

TEST_F(Tagging, TagUntagFlipsFilesOnlyAndMovesTheBar) {
  pcTable({"SUB/", "A.TXT", "B.TXT"});
  tagUntag();  // a directory: not tagged, the bar still moves
  EXPECT_EQ(tags(PC_PANE), "000");
  EXPECT_EQ(barIndex, 1);
  tagUntag();
  EXPECT_EQ(tags(PC_PANE), "010");
  EXPECT_EQ(headlessChar(3, 1), 0x1A);  // its row redrawn with the mark
  EXPECT_EQ(headlessAttr(3, 1), HI);
  EXPECT_EQ(headlessAttr(3, 2), LO);  // without the bar
  tagUntag();
  EXPECT_EQ(tags(PC_PANE), "011");
  EXPECT_EQ(barIndex, 2);  // on the last entry the bar stays
  barIndex = 1;
  tagUntag();  // flips back
  EXPECT_EQ(tags(PC_PANE), "001");
  paneCount[PC_PANE] = 0;  // an empty pane: nothing moves
  barIndex = 0;
  tagUntag();
  EXPECT_EQ(barIndex, 0);
}

TEST_F(Tagging, ReverseAllNoneOverBothKindsOfPane) {
  pcTable({"DIR/", "A", "B", "C"});
  setTags(PC_PANE, "1010");  // a directory that still carries a tag
  reverseTags();
  EXPECT_EQ(tags(PC_PANE), "1101");  // the directory's tag is left alone
  tagNone();
  EXPECT_EQ(tags(PC_PANE), "0000");  // None clears it too
  tagAll();
  EXPECT_EQ(tags(PC_PANE), "0111");
  activePane = MAC_PANE;
  macTable({":", "::", "Disk!", "Letters:", "Note", "Memo"});
  tagAll();
  EXPECT_EQ(tags(MAC_PANE), "000011");
  reverseTags();
  EXPECT_EQ(tags(MAC_PANE), "000000");
  EXPECT_EQ(tags(PC_PANE), "0111");  // the other pane keeps its tags
  linkUp = 0;                        // unlinked: T changes nothing
  barIndex = 4;
  tagUntag();
  EXPECT_EQ(tags(MAC_PANE), "000000");
}

TEST_F(Tagging, WildtagAndUnwildtag) {
  pcTable({"BAT/", "A.BAT", "LONGNAME.BAT", "BAT", "README", "X.TXT"});
  wild(1, "*.BAT");
  EXPECT_EQ(tags(PC_PANE), "011000");
  wild(1, "*");  // names without an extension; never the directory
  EXPECT_EQ(tags(PC_PANE), "011110");
  wild(0, "NOTHING.HR");  // matches nothing: tags as they were
  EXPECT_EQ(tags(PC_PANE), "011110");
  wild(0, "\x7f");  // DEL empties the field: an empty pattern matches no file
  EXPECT_EQ(tags(PC_PANE), "011110");
  wild(0, "L*.*");
  EXPECT_EQ(tags(PC_PANE), "010110");
  EXPECT_EQ(headlessRowText(23).substr(0, 15), "Unwildtag: L*.*");
  keyboardPush(KEYWORD_ENTER);  // the default "*.*" accepted: every file
  wildTag(1);
  EXPECT_EQ(tags(PC_PANE), "011111");
  tagNone();
  keyboardPushText("*.BAT");
  keyboardPush(KEYWORD_ESC);  // cancelled: nothing changes
  wildTag(1);
  EXPECT_EQ(tags(PC_PANE), "000000");

  activePane = MAC_PANE;
  macTable({"::", "Reports:", "Report", "Rep", "report", "Re"});
  wild(1, "Rep*");  // Re is a beginning of the pattern too
  EXPECT_EQ(tags(MAC_PANE), "001101");
  EXPECT_EQ(headlessRowText(23).substr(0, 13), "Wildtag: Rep*");
  wild(0, "*");
  wild(1, "Report");
  EXPECT_EQ(tags(MAC_PANE), "001101");
  keyboardPush(KEYWORD_ENTER);  // default "*"
  wildTag(0);
  EXPECT_EQ(tags(MAC_PANE), "000000");
}

TEST_F(Tagging, TotalsOfBothPanesOnTheMessageRow) {
  pcTable({"A", "B", "C", "D"});
  pcEntries[0].size = 100, pcEntries[1].size = 200, pcEntries[2].size = 300;
  setTags(PC_PANE, "1110");
  drawTagTotals();
  EXPECT_EQ(headlessRowText(23),
            "     600 Bytes in 3 Tagged files        "
            "       0 Bytes in 0 Tagged files        ");
  EXPECT_EQ(headlessAttr(23, 7), LO);   // the number
  EXPECT_EQ(headlessAttr(23, 9), HI);   // "Bytes in"
  EXPECT_EQ(headlessAttr(23, 18), LO);  // the count
  EXPECT_EQ(headlessAttr(23, 20), HI);  // "Tagged files"
  // 32-bit sizes: totals past 8 digits and past 2^31, and a sum that wraps.
  macTable({"Big", "Bigger", "Small"});
  macEntries[0].size = 0x7FFFFFFFu, macEntries[1].size = 0x7FFFFFFFu, macEntries[2].size = 3;
  setTags(MAC_PANE, "110");
  EXPECT_EQ(tagTotals(MAC_PANE).bytes, 0xFFFFFFFEu);
  EXPECT_EQ(tagTotals(MAC_PANE).count, 2);
  setTags(MAC_PANE, "111");
  EXPECT_EQ(tagTotals(MAC_PANE).bytes, 1u);  // wrapped as 32 bits
  setTags(MAC_PANE, "110");
  drawTagTotals();
  EXPECT_EQ(headlessRowText(23).substr(40), "4294967294 Bytes in 2 Tagged files      ");
  setTags(MAC_PANE, "001");  // a shorter line leaves nothing of the longer one
  drawTagTotals();
  EXPECT_EQ(headlessRowText(23).substr(40), "       3 Bytes in 1 Tagged files        ");
}

}  // namespace
