// The critical-error box over the headless screen, with a "Drive not ready"
// injected on drive A:.
#include "screen/criticalerror.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/settings.h"
#include "core/state.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/textscreen.h"

namespace fs = std::filesystem;

namespace {

// Zero-based, as the injection and the box take it; dosGetFreeSpace is called with DRIVE_A + 1.
constexpr int DRIVE_A = 0;

// Puts drive A: on a temporary directory and installs the critical handler over a patterned
// screen, so that a box which does not put back what it covered shows up as a difference.
class CriticalBox : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessBegin();
    ASSERT_TRUE(allocateBuffers());
    char tmpl[] = "/tmp/critical-XXXXXX";
    floppy = mkdtemp(tmpl);
    setenv("ZTMAC_DRIVE_A", floppy.c_str(), 1);
    dosInitDrives();
    criticalErrorFlag = 0;
    criticalAnswer = 0;
    installCriticalHandler();
    // A screen that is partly drawn: every cell different.
    for (int i = 0; i < VIDEO_BYTES; ++i) videoMemory[i] = static_cast<uint8_t>(i * 7 + i / 160);
    setCursor(4, 61);
    videoSetCursorShape(CURSOR_SHAPE_COLOUR);
    // Taken after the fill and before any box is drawn. expectScreenAsBefore compares with this
    // copy and with the cursor position and shape set just above.
    std::memcpy(before, videoMemory, VIDEO_BYTES);
  }
  void TearDown() override {
    removeCriticalHandler();
    dosClearInjectedErrors();
    // The variable goes before the drives are set up again, so that A: no longer points at the
    // directory about to be deleted.
    unsetenv("ZTMAC_DRIVE_A");
    dosInitDrives();
    fs::remove_all(floppy);
  }
  void expectScreenAsBefore() {
    EXPECT_EQ(std::memcmp(before, videoMemory, VIDEO_BYTES), 0);
    uint16_t row, column;
    getCursor(&row, &column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 61);
    EXPECT_EQ(videoGetCursorShape(), CURSOR_SHAPE_COLOUR);
  }
  fs::path floppy;
  uint8_t before[VIDEO_BYTES];
};

TEST_F(CriticalBox, TheBoxNamesDriveAndError) {
  drawCriticalBox(DOS_CRIT_NOT_READY, DRIVE_A);
  // The box is 33 columns wide, 25 to 57: a corner, 31 line characters and a corner. It covers
  // rows 8 to 13, leaving 31 columns of text from column 26.
  EXPECT_EQ(headlessText(8, 25, 33), "\xD5" + std::string(31, '\xCD') + "\xB8");
  for (int row = 9; row <= 12; ++row) {
    EXPECT_EQ(headlessChar(row, 25), 0xB3);
    EXPECT_EQ(headlessChar(row, 57), 0xB3);
  }
  EXPECT_EQ(headlessText(13, 25, 33), "\xD4" + std::string(31, '\xCD') + "\xBE");
  EXPECT_EQ(headlessText(9, 26, 31), std::string(31, ' '));
  EXPECT_EQ(headlessText(10, 26, 31), " Drive A: Drive not ready      ");
  EXPECT_EQ(headlessText(11, 26, 31), " A)bort R)etry I)gnore         ");
  for (int column = 25; column <= 57; ++column)
    EXPECT_EQ(headlessAttr(10, column), settings.hiLightAttr);
  // A cell is two bytes, character first, and a row is 160 bytes, so column 25 of row 7 lies at 7
  // * 160 + 50.
  EXPECT_EQ(headlessChar(7, 25), before[7 * 160 + 50]);  // nothing outside the box
  EXPECT_EQ(headlessChar(8, 24), before[8 * 160 + 48]);
}

TEST(CriticalTexts, EveryCode) {
  // The index is the DOS error code. Codes 3, 4, 5, 9, 13 and 14 share the general "Disk error"
  // text.
  const char* expected[] = {"Disk write protected", "Unknown unit",      "Drive not ready",
                            "Disk error",           "Disk error",        "Disk error",
                            "Seek error",           "Unknow media type", "Sector not found",
                            "Disk error",           "Write fault",       "Read fault",
                            "General failure",      "Disk error",        "Disk error"};
  for (int code = 0; code < 15; ++code)
    EXPECT_STREQ(criticalErrorText(code), expected[code]) << code;
}

TEST_F(CriticalBox, RetryAsksAgainAndAbortFailsTheCall) {
  // With -1 the error also meets the retry, so R leads to a second question; the count of 1 in the
  // next test lets the retry through.
  dosInjectCriticalError(DRIVE_A, DOS_CRIT_NOT_READY, -1);  // the door stays open
  keyboardPushText("xRa");
  DosFindRecord r;
  EXPECT_FALSE(dosFindFirst("A:*.*", DOS_ATTR_DIRECTORY, &r));
  EXPECT_EQ(dosError, DOS_ERR_CRITICAL_BASE + DOS_CRIT_NOT_READY);
  EXPECT_EQ(keyboardQueued(), 0);  // x ignored, R asked again, A answered
  EXPECT_EQ(criticalAnswer, DOS_ANSWER_FAIL);
  // The flag holds the code plus one, because code 0 is a real error (write protected) and a flag
  // of 0 stands for none.
  EXPECT_EQ(criticalErrorFlag, DOS_CRIT_NOT_READY + 1);
  expectScreenAsBefore();
}

TEST_F(CriticalBox, RetrySucceedsOnceTheDiskIsIn) {
  dosInjectCriticalError(DRIVE_A, DOS_CRIT_NOT_READY, 1);
  // Created in lower case and asked for as DOCS, so the lookup has to succeed without regard to
  // case.
  fs::create_directory(floppy / "docs");
  keyboardPushText("r");
  EXPECT_TRUE(dosChangeDir("A:\\DOCS"));
  EXPECT_EQ(criticalErrorFlag, 0);
  EXPECT_EQ(keyboardQueued(), 0);
  expectScreenAsBefore();
}

TEST_F(CriticalBox, IgnoreIsGivenAgainWithoutASecondBox) {
  dosInjectCriticalError(DRIVE_A, DOS_CRIT_NOT_READY, -1);
  // A single key for two failing calls: while criticalErrorFlag stays set, the second call takes
  // the stored answer instead of reading the keyboard.
  keyboardPushText("I");
  DosFreeSpace space;
  EXPECT_TRUE(dosGetFreeSpace(DRIVE_A + 1, &space));  // ignored: no free space
  EXPECT_EQ(space.freeClusters, 0);
  DosFindRecord r;
  EXPECT_FALSE(dosFindFirst("A:*.*", DOS_ATTR_DIRECTORY, &r));  // no key left to read
  EXPECT_EQ(criticalAnswer, DOS_ANSWER_IGNORE);
  expectScreenAsBefore();
  // Once the flag is cleared, the next error asks again.
  criticalErrorFlag = 0;
  keyboardPushText("A");
  EXPECT_FALSE(dosFindFirst("A:*.*", DOS_ATTR_DIRECTORY, &r));
  EXPECT_EQ(keyboardQueued(), 0);
  expectScreenAsBefore();
}

TEST_F(CriticalBox, RemoveGivesBackTheHandlerFound) {
  removeCriticalHandler();
  dosInjectCriticalError(DRIVE_A, DOS_CRIT_NOT_READY, 1);
  DosFindRecord r;
  EXPECT_FALSE(dosFindFirst("A:*.*", DOS_ATTR_DIRECTORY, &r));  // no box, no key read
  EXPECT_EQ(criticalErrorFlag, 0);
  // TearDown removes the handler once more, so it is installed again to keep installs and removals
  // paired.
  installCriticalHandler();
}

}  // namespace
