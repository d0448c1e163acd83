// The environment settings that start-up reads.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The whole value must match: "onward" starts with "on" and still gives 0.
TEST(VerifySetting, OnlyOnTurnsItOn) {
  struct Case {
    const char* value;  // nullptr: unset
    int on;
  } cases[] = {{"on", 1}, {nullptr, 0}, {"", 0}, {"off", 0}, {"1", 0}, {"onward", 0}};
  for (const Case& c : cases) {
    if (c.value) {
      setenv("ZTMAC_VERIFY", c.value, 1);
    } else {
      unsetenv("ZTMAC_VERIFY");
    }
    EXPECT_EQ(verifySettingOn(), c.on) << (c.value ? c.value : "unset");
  }
  // The environment is shared by the whole process, so the last value would reach later tests.
  unsetenv("ZTMAC_VERIFY");
}

}  // namespace
