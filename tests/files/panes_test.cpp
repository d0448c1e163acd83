// Pane drawing and bar navigation on the headless screen, with the main
// loop's bar drawing done here the way the loop does it after every key.
#include "files/panes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "core/state.h"
#include "files/navigation.h"
#include "files/rowformat.h"
#include "platform/headless.h"
#include "platform/keys.h"

namespace {

// Fills the entry tables of both panes directly, presses navigation keys and reads the outcome
// back from the headless screen as text and attributes. The fill helpers set a table and its
// count, drawPane paints the rows, and press takes one key through navigationKey, the clamp and
// the drawing of the bar. Bar, pane tops and counts are globals, so SetUp puts them back before
// each test. An entry shows on row 2 + index - top, and a pane has 20 such rows, 2 to 21. The
// three attributes differ, so a single cell tells plain, bright and bar apart.
constexpr uint8_t LO = 0x07;
constexpr uint8_t HI = 0x0F;
constexpr uint8_t BAR = 0x70;

class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessBegin();
    ASSERT_EQ(allocateBuffers(), 1);
    settings.loLightAttr = LO;
    settings.hiLightAttr = HI;
    settings.barAttr = BAR;
    activePane = previousPane = PC_PANE;
    barIndex = previousBarIndex = 0;
    for (int pane = 0; pane < 2; pane++) paneTop[pane] = paneCount[pane] = paneSavedBar[pane] = 0;
    // The Macintosh pane draws no entry rows while the link is down, so tests start linked, and
    // the one about the unlinked pane clears this itself.
    linkUp = 1;
  }

  // PC entries F00 .. F(n-1), files of n bytes.
  static void fillPc(int n) {
    for (int i = 0; i < n; i++) {
      PcEntry *e = &pcEntries[i];
      // Clears a tag left by an earlier fill, which would otherwise show in the first column of
      // the row.
      std::memset(e, 0, sizeof *e);
      // The remainder keeps the number at two digits, so that the three characters read by pcName
      // are the whole "F" name.
      std::snprintf(e->name, sizeof e->name, "F%02d.TXT", i % 100);
      e->attr = 0x20;
      e->size = static_cast<uint32_t>(i);
    }
    paneCount[PC_PANE] = static_cast<int16_t>(n);
  }

  static void fillMac(int n) {
    for (int i = 0; i < n; i++) {
      MacEntry *e = &macEntries[i];
      std::memset(e, 0, sizeof *e);
      std::snprintf(e->name, sizeof e->name, "Mac file %02d", i % 100);
      e->kind = 'T';
    }
    paneCount[MAC_PANE] = static_cast<int16_t>(n);
  }

  // One key as the main loop handles it: remember the bar, offer the key to
  // the navigation table, clamp, draw the bar.
  static void press(KeyCode key) {
    // Both must be taken before the key moves the bar. Below, press draws only the new bar, so
    // navigationKey has to have removed the old one.
    previousBarIndex = barIndex;
    previousPane = activePane;
    ASSERT_EQ(navigationKey(key), 1);
    int16_t &top = paneTop[activePane];
    int16_t count = paneCount[activePane];
    if (count < top) top = count;
    // A bar past the end goes to the last entry: index 9 in a list of 4 becomes 3. In an empty
    // list a bar of 5 would become -1 here, which is why the test for negative values comes after
    // this one.
    if (barIndex != 0 && barIndex >= count) barIndex = static_cast<int16_t>(count - 1);
    if (barIndex < 0) barIndex = 0;
    // Saved under the pane that is active after the key. When a key has changed panes, the bar of
    // the pane just left is not stored here; navigationKey has to keep it.
    paneSavedBar[activePane] = barIndex;
    drawEntryRow(barIndex, BAR, activePane);
  }

  // The name shown on a PC pane row, e.g. "F03" (blank when none).
  static std::string pcName(int row) {
    std::string s = headlessText(row, PC_PANE_COLUMN + 1, 3);
    return s == "   " ? "" : s;
  }

  // Row (2-21) that carries the bar in the PC pane, -1 if none.
  static int pcBarRow() {
    // Checks the first name column and not the tag column, because a tag is drawn in HI even under
    // the bar.
    int found = -1;
    for (int row = 2; row <= 21; row++) {
      if (headlessAttr(row, PC_PANE_COLUMN + 1) == BAR) {
        if (found != -1) return -2;  // two bars: the old one was not removed
        found = row;
      }
    }
    return found;
  }
};

TEST_F(PaneTest, RowShowsTagInHiLightAndTheRestInTheRowAttribute) {
  fillPc(1);
  pcEntries[0].tagged = 1;
  drawEntryRow(0, BAR, PC_PANE);
  char expected[ROW_WIDTH + 1];
  // The expected text comes from the formatter itself, so this test covers the row's place and
  // colours and leaves its layout unchecked.
  formatPcRow(&pcEntries[0], expected);
  EXPECT_EQ(headlessText(2, 1, ROW_WIDTH), std::string(expected));
  EXPECT_EQ(headlessChar(2, 1), 0x1A);
  EXPECT_EQ(headlessAttr(2, 1), HI);
  for (int col = 2; col <= 37; col++) ASSERT_EQ(headlessAttr(2, col), BAR) << col;
  EXPECT_EQ(headlessAttr(2, 38), LO);  // nothing beyond the 37 columns
  EXPECT_EQ(headlessChar(2, 38), ' ');
}

// With a count of 0 even entry 0 lies beyond the list, yet the bar must show there as a blank
// strip, since an empty pane keeps its bar at index 0.
TEST_F(PaneTest, RowsBeyondTheCountAreBlankInTheirAttribute) {
  fillMac(0);
  drawEntryRow(0, BAR, MAC_PANE);
  EXPECT_EQ(headlessText(2, MAC_PANE_COLUMN, ROW_WIDTH), std::string(ROW_WIDTH, ' '));
  for (int col = 42; col <= 78; col++) ASSERT_EQ(headlessAttr(2, col), BAR) << col;
  EXPECT_EQ(headlessAttr(2, 79), LO);
}

TEST_F(PaneTest, MacPaneDrawsNothingWhileUnlinkedAndShowsTheLinkLines) {
  fillMac(3);
  linkUp = 0;
  drawEntryRow(0, BAR, MAC_PANE);
  EXPECT_EQ(headlessText(2, 42, 37), std::string(37, ' '));
  EXPECT_EQ(headlessAttr(2, 42), 0x07);

  activePane = MAC_PANE;
  drawPane(MAC_PANE);
  EXPECT_EQ(headlessText(9, 44, 32), "Attempting link to Macintosh....");
  EXPECT_EQ(headlessText(10, 48, 24), "Macintosh not active....");
  EXPECT_EQ(headlessText(11, 56, 7), "Press \x1A");
  EXPECT_EQ(headlessAttr(9, 44), HI);  // bright while the Macintosh pane is active
  activePane = PC_PANE;
  // Changing activePane alone recolours nothing; the link lines turn dim only when they are drawn
  // again.
  showLinkState();
  EXPECT_EQ(headlessAttr(10, 48), LO);

  linkUp = 1;
  // Wipes the earlier link lines, so that the blank text below shows that none are written while
  // linked, and not that old ones are erased.
  headlessBegin();
  showLinkState();
  EXPECT_EQ(headlessText(9, 44, 32), std::string(32, ' '));
}

TEST_F(PaneTest, DownPastTheLastRowScrollsOneLine) {
  fillPc(25);
  drawPane(PC_PANE);
  // With top 0, entry 19 is on row 21, the last one. Entry 20 does not fit, so top becomes 1 and
  // the bar is again on row 2 + 20 - 1 = 21.
  barIndex = 19;
  drawEntryRow(19, BAR, PC_PANE);
  press(KEY_DOWN);
  EXPECT_EQ(paneTop[PC_PANE], 1);
  EXPECT_EQ(barIndex, 20);
  EXPECT_EQ(pcName(2), "F01");
  EXPECT_EQ(pcName(20), "F19");
  EXPECT_EQ(pcName(21), "F20");
  EXPECT_EQ(pcBarRow(), 21);
}

TEST_F(PaneTest, UpPastTheFirstRowScrollsOneLine) {
  fillPc(25);
  paneTop[PC_PANE] = 5;
  drawPane(PC_PANE);
  barIndex = 5;
  drawEntryRow(5, BAR, PC_PANE);
  press(KEY_UP);
  EXPECT_EQ(paneTop[PC_PANE], 4);
  EXPECT_EQ(pcName(2), "F04");
  // The entry that had the bar, now one row lower; pcBarRow below would give -2 if its bar had
  // moved along with it.
  EXPECT_EQ(pcName(3), "F05");
  EXPECT_EQ(pcName(21), "F23");
  EXPECT_EQ(pcBarRow(), 2);
}

TEST_F(PaneTest, PageKeysScrollTheWindowWithTheBar) {
  fillPc(50);
  drawPane(PC_PANE);
  drawEntryRow(0, BAR, PC_PANE);
  // A page moves the bar by 19, one less than the 20 rows, so one entry stays in sight: F19 is
  // last before the second press and first after it. The first press only moves the bar, as entry
  // 19 is already visible.
  press(KEY_PGDN);
  EXPECT_EQ(barIndex, 19);
  EXPECT_EQ(paneTop[PC_PANE], 0);
  press(KEY_PGDN);
  EXPECT_EQ(barIndex, 38);
  EXPECT_EQ(paneTop[PC_PANE], 19);
  EXPECT_EQ(pcName(2), "F19");
  EXPECT_EQ(pcName(21), "F38");
  EXPECT_EQ(pcBarRow(), 21);
  press(KEY_PGDN);  // stops at the last entry
  EXPECT_EQ(barIndex, 49);
  EXPECT_EQ(paneTop[PC_PANE], 30);
  EXPECT_EQ(pcName(21), "F49");
  // 49 - 19 = 30 is the top entry of the window, so nothing scrolls yet; the next press goes to 11
  // and takes the top with it.
  press(KEY_PGUP);
  EXPECT_EQ(barIndex, 30);
  EXPECT_EQ(paneTop[PC_PANE], 30);
  press(KEY_PGUP);
  EXPECT_EQ(barIndex, 11);
  EXPECT_EQ(paneTop[PC_PANE], 11);
  EXPECT_EQ(pcName(2), "F11");
  EXPECT_EQ(pcName(21), "F30");
  EXPECT_EQ(pcBarRow(), 2);
}

TEST_F(PaneTest, JumpKeys) {
  struct Case {
    int count, top, bar;
    KeyCode key;
    int wantBar, wantTop;
  };
  // Home and End stay within the window: with top 4, End gives 4 + 19 = 23, or the last entry if
  // the list ends sooner. Ctrl-End goes to the end of the list, so 21 entries need top 1. Down on
  // the last entry changes neither bar nor top, even where the bar is outside the window.
  const Case cases[] = {
      {0, 0, 0, KEY_UP, 0, 0},         {0, 0, 0, KEY_DOWN, 0, 0},
      {0, 0, 0, KEY_PGUP, 0, 0},       {0, 0, 0, KEY_PGDN, 0, 0},
      {0, 0, 0, KEY_HOME, 0, 0},       {0, 0, 0, KEY_END, 0, 0},
      {0, 0, 0, KEY_CTRL_END, 0, 0},   {0, 0, 0, KEY_CTRL_HOME, 0, 0},
      {20, 0, 3, KEY_END, 19, 0},      {20, 0, 3, KEY_CTRL_END, 19, 0},
      {21, 0, 3, KEY_CTRL_END, 20, 1}, {30, 4, 9, KEY_HOME, 4, 4},
      {30, 4, 9, KEY_END, 23, 4},      {10, 0, 2, KEY_END, 9, 0},
      {30, 7, 9, KEY_CTRL_HOME, 0, 0}, {30, 0, 0, KEY_UP, 0, 0},
      {30, 0, 29, KEY_DOWN, 29, 0},
  };
  for (const Case &c : cases) {
    fillPc(c.count);
    paneTop[PC_PANE] = static_cast<int16_t>(c.top);
    barIndex = static_cast<int16_t>(c.bar);
    press(c.key);
    EXPECT_EQ(barIndex, c.wantBar) << "count " << c.count << " key " << c.key;
    EXPECT_EQ(paneTop[PC_PANE], c.wantTop) << "count " << c.count << " key " << c.key;
  }
}

TEST_F(PaneTest, CtrlEndRedrawsWithTheLastEntryOnTheLastRow) {
  fillPc(25);
  drawPane(PC_PANE);
  drawEntryRow(0, BAR, PC_PANE);
  press(KEY_CTRL_END);
  // 25 entries less 20 rows leave top 5, with entry 24 on row 21.
  EXPECT_EQ(paneTop[PC_PANE], 5);
  EXPECT_EQ(pcName(2), "F05");
  EXPECT_EQ(pcName(21), "F24");
  EXPECT_EQ(pcBarRow(), 21);
  press(KEY_CTRL_HOME);
  EXPECT_EQ(pcName(2), "F00");
  EXPECT_EQ(pcBarRow(), 2);
}

TEST_F(PaneTest, LeftAndRightToggleAndRestoreTheBar) {
  fillPc(10);
  fillMac(3);
  drawPane(PC_PANE);
  drawPane(MAC_PANE);
  barIndex = 7;
  press(KEY_RIGHT);
  EXPECT_EQ(activePane, MAC_PANE);
  EXPECT_EQ(barIndex, 0);
  EXPECT_EQ(headlessAttr(9, 2), LO);  // PC bar removed
  EXPECT_EQ(headlessAttr(2, 43), BAR);
  press(KEY_DOWN);
  press(KEY_DOWN);
  press(KEY_LEFT);  // Left toggles as well
  EXPECT_EQ(activePane, PC_PANE);
  EXPECT_EQ(barIndex, 7);
  // Row 4 held the Macintosh bar: two Downs had brought it to entry 2.
  EXPECT_EQ(headlessAttr(4, 43), LO);
  press(KEY_RIGHT);
  EXPECT_EQ(barIndex, 2);

  // A saved bar beyond a shrunken list is clamped.
  paneSavedBar[PC_PANE] = 9;
  // The last index is now 3, so the saved 9 must have been brought down to it by the end of press.
  fillPc(4);
  press(KEY_RIGHT);
  EXPECT_EQ(activePane, PC_PANE);
  EXPECT_EQ(barIndex, 3);
}

TEST_F(PaneTest, OtherKeysAreNotNavigation) {
  for (KeyCode key : {KeyCode{'L'}, KEY_ENTER, KEY_F1, KEY_ESC}) {
    // Called directly because press insists on a result of 1; 0 means that navigation did not take
    // the key.
    EXPECT_EQ(navigationKey(key), 0) << key;
  }
}

}  // namespace
