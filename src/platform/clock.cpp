/*
 * Serves time of day, deadlines and sleeps from the POSIX clocks, or the first and last from one
 * counter when the run is headless. In that mode a sleep only moves the counter, and
 * clockTimeOfDay splits it into fields without changing it. The counter stays within one day and
 * carries no date.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

#include "platform/headlessflag.h"

namespace {

constexpr int64_t DAY_MS = 24LL * 3600 * 1000;
int64_t simulatedMs = 0;  // milliseconds since midnight

}  // namespace

void clockTimeOfDay(int* hours, int* minutes, int* seconds, int* hundredths) {
  if (platformHeadless()) {
    int64_t ms = simulatedMs;
    *hours = static_cast<int>(ms / 3600000);
    *minutes = static_cast<int>(ms / 60000 % 60);
    *seconds = static_cast<int>(ms / 1000 % 60);
    *hundredths = static_cast<int>(ms / 10 % 100);
    return;
  }
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  *hours = local.tm_hour;
  *minutes = local.tm_min;
  *seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  *hundredths = static_cast<int>(now.tv_nsec / 10000000);
}

uint64_t clockMonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec / 1000000);
}

void clockSleepMs(int ms) {
  if (ms <= 0) return;
  if (platformHeadless()) {
    clockAdvanceSimulated(ms);
    return;
  }
  timespec left = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep writes the unslept remainder back into left, so a signal resumes the wait instead of
  // restarting it.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void clockSetSimulated(int hours, int minutes, int seconds, int hundredths) {
  simulatedMs =
      ((static_cast<int64_t>(hours) * 60 + minutes) * 60 + seconds) * 1000 + hundredths * 10;
  // An hour of 24 gives 86400000, which wraps to 0.
  simulatedMs %= DAY_MS;
}

void clockAdvanceSimulated(int ms) {
  if (ms > 0) simulatedMs = (simulatedMs + ms) % DAY_MS;
}
