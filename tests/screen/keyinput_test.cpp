#include "screen/keyinput.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/timing.h"

namespace {

class KeyInput : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessBegin();
    lockKeysSeen = 0;
    altTapState = 0;
  }
};

TEST_F(KeyInput, KeyWordsBecomeKeyCodes) {
  struct Case {
    uint16_t word;
    uint8_t shift;
    KeyCode code;
  } cases[] = {
      {KEYWORD_ENTER, 0, KEY_ENTER},
      {KEYWORD_BACKSPACE, 0, KEY_BACKSPACE},
      {KEYWORD_TAB, 0, KEY_TAB},
      {KEYWORD_CTRL_ENTER, 0, KEY_CTRL_ENTER},
      {0x2308, 0, 8},   // Ctrl-H is not Backspace
      {0x240A, 0, 10},  // Ctrl-J is not Ctrl-Enter
      {KEYWORD_BREAK, 0, KEY_BREAK},
      {0x0300, 0, 0},  // Ctrl-2
      {KEYWORD_F1, 0, KEY_F1},
      {KEYWORD_UP, 0, KEY_UP},
      {KEYWORD_CTRL_HOME, 0, KEY_CTRL_HOME},
      {KEYWORD_CTRL_END, 0, KEY_CTRL_END},
      {KEYWORD_ESC, 0, 27},
      {0x1E61, 0, 'a'},
      {0x4C35, SHIFT_LEFT, 139},  // Shift + keypad 5, Num Lock off
      {0x5332, SHIFT_RIGHT, 136},
      {0x532E, SHIFT_LEFT, KEY_SHIFT_POINT},
      {0x352F, SHIFT_LEFT, '/'},  // '/' falls through
      {0x0835, 0, '5'},
      {0x4800, SHIFT_LEFT | SHIFT_NUM_LOCK, KEY_UP},  // Shift + keypad 8 with Num Lock on
      {0x0082, 0, 0x82},                              // Alt + keypad digits: code page 437 byte
  };
  for (const Case& c : cases) {
    keyboardSetShiftFlags(c.shift);
    keyboardPush(c.word);
    EXPECT_EQ(readKey(), c.code) << std::hex << c.word;
  }
}

TEST_F(KeyInput, PollTakesTheKeyOrReportsPseudoKeys) {
  EXPECT_EQ(pollKey(), KEY_NONE);
  keyboardPushText("q");
  EXPECT_EQ(pollKey(), 'q');
  EXPECT_EQ(keyboardQueued(), 0);
  // Caps Lock switched with no other key: one KEY_TOGGLE.
  keyboardSetShiftFlags(SHIFT_CAPS_LOCK);
  EXPECT_EQ(pollKey(), KEY_TOGGLE);
  EXPECT_EQ(pollKey(), KEY_NONE);
}

TEST_F(KeyInput, AltAloneIsATapAltWithAKeyIsNot) {
  keyboardSetShiftFlags(SHIFT_ALT);
  EXPECT_EQ(pollKey(), KEY_NONE);
  EXPECT_EQ(pollKey(), KEY_NONE);
  keyboardSetShiftFlags(0);
  EXPECT_EQ(pollKey(), KEY_ALT_TAP);
  EXPECT_EQ(pollKey(), KEY_NONE);

  keyboardSetShiftFlags(SHIFT_ALT);
  EXPECT_EQ(pollKey(), KEY_NONE);
  keyboardPush(0x2D00);  // Alt-X
  EXPECT_EQ(pollKey(), KEY_EXTENDED + 0x2D);
  keyboardSetShiftFlags(0);
  EXPECT_EQ(pollKey(), KEY_NONE);
}

TEST_F(KeyInput, WaitKeyTimedSkipsPseudoKeysAndGivesUpAfterThreeSeconds) {
  clockSetSimulated(10, 9, 58, 0);
  uint16_t start;
  startTimer(&start);
  EXPECT_EQ(waitKeyTimed(), KEY_NONE);
  EXPECT_EQ(elapsedTenths(&start), 30);  // across the 10-minute wrap
  keyboardSetShiftFlags(SHIFT_NUM_LOCK);
  keyboardPushText("x");
  EXPECT_EQ(waitKeyTimed(), 'x');  // a key queued beats the toggle
  // The toggle is polled once, then the time runs out on "no key".
  EXPECT_EQ(waitKeyTimed(), KEY_NONE);
  EXPECT_EQ(lockKeysSeen, SHIFT_NUM_LOCK);
}

TEST(Clock, TenthsRunModuloTenMinutes) {
  headlessBegin();
  clockSetSimulated(13, 47, 59, 99);
  EXPECT_EQ(clockTenths(), 7 * 600 + 59 * 10 + 9);
  clockSetSimulated(13, 49, 59, 0);
  uint16_t timer = 5990;
  clockSetSimulated(14, 0, 2, 0);  // clock 20
  EXPECT_EQ(clockTenths(), 20);
  EXPECT_EQ(elapsedTenths(&timer), 30);
  startTimer(&timer);
  delayTenths(25);
  EXPECT_EQ(elapsedTenths(&timer), 25);
  delayTenths(0);
  EXPECT_EQ(elapsedTenths(&timer), 25);
}

TEST(Speaker, BeepRingsTheBell) {
  headlessBegin();
  beep();
  beep();
  EXPECT_EQ(headlessBeeps(), 2);
}

}  // namespace
