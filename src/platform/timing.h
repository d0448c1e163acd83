// Speaker and clock primitives: tones, the beep, and a tenths-of-a-second
// clock that runs modulo 10 minutes. Headless runs use the simulated clock
// of platform/clock.h (set it with clockSetSimulated).
#pragma once
#include <cstdint>

// A tone of the timer divisor for the duration (here: the terminal's bell).
void playTone(uint16_t divisor, uint16_t duration);
// playTone(2600, 10).
void beep();
// Time of day in tenths modulo 10 minutes: (minutes mod 10) x 600 +
// seconds x 10 + hundredths / 10; always below 6000.
uint16_t clockTenths();
// Stores clockTenths() in *timer.
void startTimer(uint16_t* timer);
// clockTenths() - *timer, plus 6000 when the clock is below it (one wrap).
int elapsedTenths(const uint16_t* timer);
// Waits until elapsedTenths reaches tenths (0: returns after two clock
// reads). Sleeps; never spins.
void delayTenths(int tenths);
