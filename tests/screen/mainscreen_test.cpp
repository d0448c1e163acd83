/*
 * Draws the main screen on the headless display and reads back texts and colour attributes to pin
 * its 80-column layout. The fixture gives the globals that the drawing functions use known values,
 * so a test changes only what it is about and draws again. Row 1 carries the free space fields,
 * row 22 the two paths, row 23 the message line and row 24 the command bar. Expected texts are
 * tied to exact columns, so a field of another width also moves what follows it.
 */
#include "screen/mainscreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings.h"
#include "core/state.h"
#include "platform/headless.h"
#include "screen/commandbar.h"
#include "screen/textscreen.h"

namespace {

// One cell of the double horizontal frame line in code page 437; line() gives a run of them.
const std::string DOUBLE(1, '\xCD');

std::string line(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += '\xCD';
  return s;
}

class MainScreen : public ::testing::Test {
 protected:
  // Copied when the fixture object is built, before SetUp runs, and put back in TearDown:
  // MessageLineOptions writes to the global settings, and a later test would otherwise start with
  // COM2 and 9600.
  SettingsBlock saved = settings;
  void SetUp() override {
    headlessBegin();
    detectVideo();
    ASSERT_TRUE(allocateBuffers());
    commandLetter = 'H';
    activePane = PC_PANE;
    barIndex = 0;
    paneCount[MAC_PANE] = paneCount[PC_PANE] = 0;
    std::strcpy(pcDirectory, "C:\\");
    macPath[0] = 0;
    pcFreeBytes = 1234567;
    macFreeBytes = 0;
  }
  void TearDown() override { settings = saved; }
};

TEST_F(MainScreen, FrameTitleAndCommandBar) {
  drawMainFrame();
  drawStatusLines();
  std::string title = headlessRowText(0);
  EXPECT_EQ(title.substr(0, 19), "ZANTOR Mac  V(2.00)");
  EXPECT_EQ(title.substr(73), std::string(7, ' '));
  EXPECT_NE(title.find(')'), std::string::npos);
  EXPECT_EQ(headlessAttr(0, 0), 15);
  // 5 line cells, the 33-character PC label and 2 more cells fill columns 0-39, so the junction
  // CBh stands in column 40, above the BAh of rows 2-21 and the CAh of row 22.
  EXPECT_EQ(headlessRowText(1), line(5) + " MS-DOS Drive (C:)  1234567 Free " + line(2) + "\xCB" +
                                    line(6) + " Macintosh         0 Free " + line(7));
  EXPECT_EQ(headlessRowText(22), DOUBLE + " C:\\ " + line(34) + "\xCA" + DOUBLE + "  " + line(36));
  for (int row = 2; row <= 21; ++row) {
    EXPECT_EQ(headlessChar(row, 40), 0xBA);
    EXPECT_EQ(headlessChar(row, 39), ' ');
    EXPECT_EQ(headlessChar(row, 79), ' ');
  }
  EXPECT_EQ(headlessRowText(24),
            "CMDS: Help Log Tree Copy X-late Wildcopy Group Options View Erase Rename Quit   ");
  EXPECT_EQ(headlessAttr(24, 6), 0x70);  // Help selected
  EXPECT_EQ(headlessAttr(24, 9), 0x70);
  EXPECT_EQ(headlessAttr(24, 11), 15);  // L bright
  EXPECT_EQ(headlessAttr(24, 12), 7);   // og dim
}

// Both fields are nine characters wide. 999999999 just fits as bytes, while 2147450880 has ten
// digits and is shown divided by 1024, as 2097120K. The labels after the fields must not move.
TEST_F(MainScreen, TenDigitFreeSpaceKeepsTheFieldWidth) {
  drawMainFrame();
  pcFreeBytes = 999999999;
  macFreeBytes = 2147450880;
  drawStatusLines();
  EXPECT_EQ(headlessRowText(1), line(5) + " MS-DOS Drive (C:)999999999 Free " + line(2) + "\xCB" +
                                    line(6) + " Macintosh  2097120K Free " + line(7));
}

// Past nine digits the PC field shows the disk's own kilobytes, not the
// 32-bit byte figure's ceiling (4194303K whatever the disk holds).
TEST_F(MainScreen, ThePcFieldShowsTheDisksKilobytesPastNineDigits) {
  drawMainFrame();
  struct Case {
    uint32_t bytes;
    uint32_t kilobytes;
    const char* field;
  } cases[] = {
      {999999999, 976562, "999999999"},
      {1000000000, 976562, "  976562K"},
      {UINT32_MAX, 76478632, "76478632K"},
      {UINT32_MAX, 99999999, "99999999K"},
  };
  // 999999999 is the last figure shown in bytes, and one more switches to kilobytes. The two
  // UINT32_MAX rows differ only in pcFreeKilobytes, which proves that the field comes from there;
  // 99999999K fills all nine places.
  for (const Case& c : cases) {
    pcFreeBytes = c.bytes;
    pcFreeKilobytes = c.kilobytes;
    drawStatusLines();
    EXPECT_EQ(headlessText(1, 23, 9), c.field) << c.bytes << " " << c.kilobytes;
  }
}

TEST_F(MainScreen, QuitSelectedAndTheCursorWrapping) {
  commandLetter = 'Q';
  drawCommandBar(primaryBar);
  int quit = 73;
  EXPECT_EQ(headlessText(24, quit, 4), "Quit");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(headlessAttr(24, quit + i), 0x70);
  const int firstLetters[] = {6, 11, 15, 20, 25, 32, 41, 47, 55, 60, 66};
  // With Quit selected, the first letters of the other eleven words are bright, Help's at column 6
  // among them, so no highlight is left on the former selection.
  for (int column : firstLetters) EXPECT_EQ(headlessAttr(24, column), 15) << column;
  // Direction 1 steps forward and 0 back, and both wrap: Q goes on to H, and H goes back to Q.
  stepCommandCursor(primaryBar, 1);
  EXPECT_EQ(commandLetter, 'H');
  stepCommandCursor(primaryBar, 0);
  EXPECT_EQ(commandLetter, 'Q');
  stepCommandCursor(primaryBar, 0);
  EXPECT_EQ(commandLetter, 'R');
  commandLetter = 'U';  // a Group word the primary bar lacks
  stepCommandCursor(primaryBar, 1);
  EXPECT_EQ(commandLetter, 'H');
  EXPECT_TRUE(isCommandLetter(groupBar, 'U'));
  EXPECT_FALSE(isCommandLetter(primaryBar, 'U'));
  // The low byte of this code is 'H', so the check fails if the key code is cut down to a byte
  // before it is compared.
  EXPECT_FALSE(isCommandLetter(primaryBar, 'H' + 256));
}

TEST_F(MainScreen, MessageLineOptions) {
  drawMessageLine();
  EXPECT_EQ(headlessRowText(23), "  COM1: 57600 " + std::string(66, ' '));
  EXPECT_EQ(headlessAttr(23, 3), 15);

  settings.creatorIndex = 1;
  // A packed DOS date: the year since 1980 from bit 9, the month from bit 5, the day below. 8, 5
  // and 12 give 05/12/88.
  settings.copyDate = static_cast<uint16_t>(8 << 9 | 5 << 5 | 12);
  settings.dateRangeOp = 3;
  settings.transferMethod = 1;
  settings.convertCrLf = 1;
  settings.confirmOverwrite = 1;
  settings.commPort = 1;
  settings.baudCode = 3;
  drawMessageLine();
  std::string expected = "  MacWrite >= 05/12/88 MCO COM2:  9600 ";
  EXPECT_EQ(headlessRowText(23), expected + std::string(80 - expected.size(), ' '));
}

// The name is placed by its full length to end in column 78: 30 characters start at 79 - 30 = 49.
// "Folder:" counts as 7 and starts at 72, but its final colon is shown as a blank. The "::" entry
// keeps both colons.
TEST_F(MainScreen, MessageLineShowsTheFullMacintoshName) {
  activePane = MAC_PANE;
  paneCount[MAC_PANE] = 3;
  barIndex = 1;
  std::strcpy(macEntries[0].name, "::");
  std::strcpy(macEntries[1].name, "A file name of thirty chars ok");
  std::strcpy(macEntries[2].name, "Folder:");
  drawMessageLine();
  EXPECT_EQ(headlessText(23, 49, 31), "A file name of thirty chars ok ");
  barIndex = 2;
  drawMessageLine();
  EXPECT_EQ(headlessText(23, 72, 8), "Folder  ");
  barIndex = 0;
  drawMessageLine();
  EXPECT_EQ(headlessText(23, 76, 4), " :: ");
  EXPECT_EQ(headlessAttr(23, 77), 7);
}

TEST_F(MainScreen, MacintoshPathFieldShortensFromAColon) {
  // 36 characters: whole, after one blank.
  std::strcpy(macPath, "Hard Disk:Projects:Letters:Old one:");
  std::strcat(macPath, "X");  // 36 characters without a final colon
  ASSERT_EQ(std::strlen(macPath), 36u);
  drawStatusLines();
  EXPECT_EQ(headlessText(22, 42, 38), " Hard Disk:Projects:Letters:Old one:X ");
  // 37 characters: from the first colon at or after the second character.
  std::strcpy(macPath, "ABCDEFGHIJKLMNOPQRSTUVWXYZ:Folder:ab:");
  // The field has 38 cells, so 36 characters fit between two blanks and 37 do not. The part cut
  // off is replaced by "+", the rest starts at the colon in front of "Folder", and the final colon
  // becomes a blank.
  ASSERT_EQ(std::strlen(macPath), 37u);
  drawStatusLines();
  EXPECT_EQ(headlessText(22, 42, 38), "+:Folder:ab " + line(26));
  // A long PC path runs on; the Macintosh field overwrites from column 42.
  std::strcpy(pcDirectory, "C:\\A_VERY\\LONG\\DIRECTORY\\PATH\\THAT\\RUNS");
  macPath[0] = 0;
  drawStatusLines();
  // The 39 characters from column 2 end in column 40, over the frame's junction, and the blank
  // after them takes column 41.
  EXPECT_EQ(headlessText(22, 1, 41), " C:\\A_VERY\\LONG\\DIRECTORY\\PATH\\THAT\\RUNS ");
  EXPECT_EQ(headlessText(22, 42, 38), "  " + line(36));
}

// After a long PC path a short one brings the frame back at columns 39-41;
// a path longer than the row stops at its end, the rows below untouched.
TEST_F(MainScreen, PcPathFieldRedrawsTheFrameAndKeepsToItsRow) {
  drawMainFrame();
  std::strcpy(pcDirectory, "C:\\A_VERY\\LONG\\DIRECTORY\\PATH\\THAT\\RUNS");
  drawStatusLines();
  std::strcpy(pcDirectory, "C:\\WORK");
  drawStatusLines();
  EXPECT_EQ(headlessText(22, 1, 41), " C:\\WORK " + line(29) + "\xCD\xCA\xCD");
  // Paths of 37 and 38 characters end in columns 38 and 39. The closing blank of the first covers
  // only column 39, that of the second the junction at 40; both must be repaired by the short
  // path.
  for (int length : {37, 38}) {
    std::string path = "C:\\" + std::string(length - 3, 'D');
    std::strcpy(pcDirectory, path.c_str());
    drawStatusLines();
    std::strcpy(pcDirectory, "C:\\");
    drawStatusLines();
    EXPECT_EQ(headlessText(22, 38, 4), "\xCD\xCD\xCA\xCD") << length;
  }
  // 243 characters from row 22, column 2 would run through rows 23 and 24 and five cells past the
  // end of an 80 by 25 screen. The texts on rows 0, 23 and 24 show that nothing was written there.
  std::string deep = "C:\\" + std::string(240, 'D');
  std::strcpy(pcDirectory, deep.c_str());
  gotoRowCol(23, 0);
  putString("message");
  drawStatusLines();
  EXPECT_EQ(headlessText(22, 2, 40), deep.substr(0, 40));
  EXPECT_EQ(headlessText(23, 0, 8), "message ");
  EXPECT_EQ(headlessText(0, 0, 14), "ZANTOR Mac  V(");
  EXPECT_EQ(headlessText(24, 0, 6), "CMDS: ");
}

}  // namespace
