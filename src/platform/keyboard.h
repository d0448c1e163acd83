// The keyboard as the BIOS presents it: key words (scan code in the high
// byte, ASCII in the low byte) in a type-ahead queue, and the shift flags.
//
// With the terminal open (platform/terminal.h) the queue is filled from the
// terminal's input; in headless runs (platform/headless.h) tests fill it with
// keyboardPush and set the flags with keyboardSetShiftFlags. A terminal
// reports no lock keys, no Alt alone and no Shift on the keypad, so there the
// flags always read 0.
#pragma once
#include <cstdint>

#include "platform/keywords.h"

// Shift-flag bits (BIOS keyboard flags byte).
constexpr uint8_t SHIFT_RIGHT = 0x01;
constexpr uint8_t SHIFT_LEFT = 0x02;
constexpr uint8_t SHIFT_CTRL = 0x04;
constexpr uint8_t SHIFT_ALT = 0x08;
constexpr uint8_t SHIFT_SCROLL_LOCK = 0x10;
constexpr uint8_t SHIFT_NUM_LOCK = 0x20;
constexpr uint8_t SHIFT_CAPS_LOCK = 0x40;
constexpr uint8_t SHIFT_INSERT = 0x80;

// 1 if a key word is waiting (never waits). With the terminal open this
// first takes whatever input the terminal holds, and renders the screen
// when 50 ms have passed since it last did.
int keyboardHasKey();
// Takes the next key word, waiting for one (the screen is rendered first).
// Headless with an empty queue: the test forgot a key; reports it on stderr
// and aborts, so that the test fails instead of hanging.
uint16_t keyboardReadWord();
// Takes what the terminal holds into the queue, even when key words are
// waiting already (renders the screen when 50 ms have passed, as
// keyboardHasKey). The number of words queued; 0 headless.
int keyboardTakeInput();
// Takes the input as keyboardTakeInput, then removes the first waiting key
// word equal to word: 1 if there was one. The other words stay waiting, in
// the order typed, as a type-ahead buffer keeps them.
int keyboardTakeWord(uint16_t word);
// The shift flags (headless: as last set; terminal: always 0).
uint8_t keyboardShiftFlags();
// Renders the screen, then waits up to ms milliseconds for a key. 1 if a key
// is waiting. Headless: returns at once, advancing the simulated clock by ms
// when the queue is empty.
int keyboardWaitMs(int ms);
// The descriptor a poll() may watch for key input, -1 when there is none
// (headless). Call keyboardHasKey() before polling on it: keys the terminal
// library has already read are not seen by poll().
int keyboardDescriptor();

// Appends a key word to the queue (dropped when the queue is full, as the
// BIOS drops keys typed into a full buffer).
void keyboardPush(uint16_t word);
// keyboardPush(keyWordForAscii(c)) for each byte of text.
void keyboardPushText(const char* text);
void keyboardSetShiftFlags(uint8_t flags);
int keyboardQueued();  // key words waiting
void keyboardClear();  // empties the queue, flags 0, no refill
// Headless tests: refill is called whenever a reader finds the queue empty
// (a poll, a read, a wait), and the keys it pushes are read at once; so a
// test types a key when the screen shows what it waits for (null: none).
void keyboardWhenEmpty(void (*refill)());
