/*
 * Passes tones to the speaker and times short waits by subtracting a stored start from a fresh
 * clock reading.
 */
#include "platform/timing.h"

#include "platform/clock.h"
#include "platform/speaker.h"

void playTone(uint16_t divisor, uint16_t duration) { speakerTone(divisor, duration); }

void beep() { playTone(2600, 10); }

uint16_t clockTenths() {
  int hours, minutes, seconds, hundredths;
  clockTimeOfDay(&hours, &minutes, &seconds, &hundredths);
  return static_cast<uint16_t>(minutes % 10 * 600 + seconds * 10 + hundredths / 10);
}

void startTimer(uint16_t* timer) { *timer = clockTenths(); }

int elapsedTenths(const uint16_t* timer) {
  int now = clockTenths();
  // Started at 5990 and read at 5: 6005 - 5990 = 15 tenths.
  if (now < *timer) now += 6000;
  return now - *timer;
}

void delayTenths(int tenths) {
  uint16_t start;
  startTimer(&start);
  // Keep tenths below 6000, since elapsed peaks at 5999; rereading after each sleep makes up for a
  // short one.
  for (int elapsed = elapsedTenths(&start); elapsed < tenths; elapsed = elapsedTenths(&start)) {
    clockSleepMs((tenths - elapsed) * 100);
  }
}
