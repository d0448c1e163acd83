// Keyboard primitives: key words of the BIOS keyboard (platform/keyboard.h)
// turned into the KeyCode values of platform/keys.h.
//
// Tests queue keys in headless mode: headlessBegin(), then
// keyboardPushText("abc") or keyboardPush(KEYWORD_F1) and the like, and
// keyboardSetShiftFlags() for the lock, Shift and Alt keys.
#pragma once
#include <cstdint>

#include "platform/keys.h"

// Lock-key bits (shift flags 4-7) last seen; 0 at start, so the first poll
// with a lock key on reports KEY_TOGGLE once.
extern uint8_t lockKeysSeen;
// Alt-tap state: bit 0 Alt was seen held, bit 1 a key was read since.
extern uint8_t altTapState;
constexpr uint8_t ALT_DOWN = 0x01;
constexpr uint8_t ALT_KEY_READ = 0x02;

// Never waits: a waiting key (consumed, as readKey), else KEY_ALT_TAP,
// KEY_TOGGLE or KEY_NONE from the shift flags.
KeyCode pollKey();
// Waits for a key and returns its code (renders the screen first).
KeyCode readKey();
// Polls for up to 3 seconds; the first code outside 167-169, or the last
// code polled when the time is up. Blocks between polls; never spins.
KeyCode waitKeyTimed();
