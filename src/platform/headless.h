// Headless mode: the platform with the renderer off, for tests.
//
// The screen is the video memory array (platform/video.h), keys come from a
// queue the test fills, the bell only counts, and the time of day is a
// simulated clock that waits advance at once (platform/clock.h). A test
// typically does, before the code under test runs:
//
//     headlessBegin();                      // fresh screen, queue, clock
//     keyboardPushText("y");                // keys, as typed (ASCII)
//     keyboardPush(KEYWORD_ENTER);          // or BIOS words (platform/keyboard.h)
//     ... call the routine ...
//     EXPECT_EQ(headlessRowText(23).substr(0, 12), " Ok to quit?");
//     EXPECT_EQ(headlessBeeps(), 0);
//
// Reading a key from an empty queue aborts with a message (the test forgot a
// key); so does waiting forever on it. The screen routines of src/screen
// work on the same array, so every drawing routine can be checked cell by
// cell.
#pragma once
#include <cstdint>
#include <string>

#include "platform/headlessflag.h"

// Enters headless mode (or starts it afresh): video memory blank in
// attribute 07h with the colour cursor shape at (0, 0), key queue empty,
// shift flags 0, bell count 0, simulated clock at 00:00:00.00.
void headlessBegin();
// Leaves headless mode (platformHeadless, platform/headlessflag.h, reads 0).
// Opening the terminal (platform/terminal.h) ends it too: a test's child
// process that takes a pseudo-terminal then reads keys and renders as the
// program does.
void headlessEnd();

// The bell rings counted so far.
int headlessBeeps();
// Character and attribute of one cell.
uint8_t headlessChar(int row, int column);
uint8_t headlessAttr(int row, int column);
// The 80 characters of a row (code page 437 bytes as stored).
std::string headlessRowText(int row);
// Characters of row from column, count cells long.
std::string headlessText(int row, int column, int count);
