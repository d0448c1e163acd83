// The clock: the host's local time of day (the DOS time service), a
// monotonic millisecond count for deadlines, and sleeping.
//
// Headless runs (see platform/headless.h) use a simulated time of day
// instead: it stands still until a test sets it or a wait passes, and a
// sleep or a keyboard wait advances it at once by its length, so tests of
// timed behaviour neither take real time nor depend on the wall clock.
// clockMonotonicMs is always real time.
#pragma once
#include <cstdint>

// Time of day: hours 0-23, minutes, seconds, hundredths 0-99.
void clockTimeOfDay(int* hours, int* minutes, int* seconds, int* hundredths);
// Milliseconds from an arbitrary start, never going back.
uint64_t clockMonotonicMs();
// Sleeps for ms milliseconds (headless: advances the simulated clock).
void clockSleepMs(int ms);

// Simulated clock of headless runs: set it, and move it on.
void clockSetSimulated(int hours, int minutes, int seconds, int hundredths);
void clockAdvanceSimulated(int ms);
