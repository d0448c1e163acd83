/*
 * Checks the translation of ASCII codes into key words, the bounded key queue and the code page
 * 437 table. The queue tests call headlessBegin first and count on finding nothing queued after
 * it.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/headless.h"

namespace {

TEST(Keyboard, AsciiBecomesTheUsKeyboardsWords) {
  // The high byte is the scan code and the low byte the character: 'a' is key 0x1E with 0x61. 0x82
  // has no key, so its high byte stays 0.
  struct Case {
    uint8_t ascii;
    uint16_t word;
  } cases[] = {
      {'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'1', 0x0231},  {'0', 0x0B30},
      {' ', 0x3920}, {'/', 0x352F}, {'?', 0x353F}, {'~', 0x297E},  {1, 0x1E01},
      {26, 0x2C1A},  {8, 0x2308},   {127, 0x0E08}, {13, 0x1C0D},   {10, 0x240A},
      {9, 0x0F09},   {27, 0x011B},  {0, 0x0300},   {0x82, 0x0082},
  };
  for (const Case& c : cases) EXPECT_EQ(keyWordForAscii(c.ascii), c.word) << int(c.ascii);
}

TEST(Keyboard, QueueKeepsOrderAndDropsWhenFull) {
  headlessBegin();
  for (int i = 0; i < 70; ++i) keyboardPush(static_cast<uint16_t>(i + 1));
  EXPECT_EQ(keyboardQueued(), 64);
  EXPECT_EQ(keyboardReadWord(), 1);
  // Pushes 65 to 70 were dropped; the read above freed one place, so 1000 fits and comes out after
  // 64.
  keyboardPush(1000);
  for (int i = 2; i <= 64; ++i) ASSERT_EQ(keyboardReadWord(), i);
  EXPECT_EQ(keyboardReadWord(), 1000);
  EXPECT_FALSE(keyboardHasKey());
  EXPECT_EQ(keyboardWaitMs(100), 0);
}

TEST(Keyboard, ReadingAnEmptyHeadlessQueueFailsLoudly) {
  headlessBegin();
  EXPECT_DEATH(keyboardReadWord(), "none was queued");
}

TEST(CodePage, GlyphsBothWays) {
  EXPECT_EQ(CP437_UNICODE[0xCD], 0x2550);
  EXPECT_EQ(CP437_UNICODE[0xBA], 0x2551);
  EXPECT_EQ(CP437_UNICODE[0xCB], 0x2566);
  EXPECT_EQ(CP437_UNICODE[0xCA], 0x2569);
  EXPECT_EQ(CP437_UNICODE[0x82], 0x00E9);
  for (int i = 0x80; i < 256; ++i) EXPECT_EQ(cp437FromUnicode(CP437_UNICODE[i]), i);
  EXPECT_EQ(cp437FromUnicode('A'), 'A');
  EXPECT_EQ(cp437FromUnicode(0x20AC), 0);  // the euro sign has none
}

}  // namespace
