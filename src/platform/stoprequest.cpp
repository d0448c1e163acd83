/*
 * Counts stop requests in a variable that signal handlers can change.
 */
#include "platform/stoprequest.h"

#include <signal.h>

namespace {

volatile sig_atomic_t stopCount = 0;

}  // namespace

int hostCountStop() {
  stopCount = stopCount + 1;
  return stopCount;
}

int hostStopRequested() { return stopCount > 0; }
