// Whether the platform runs headless (for tests): the clock, the keyboard
// and the speaker read this flag to simulate what a test cannot wait for or
// hear. The headless facade (platform/headless.h) sets it; opening the
// terminal clears it.
#pragma once

// 1 while in headless mode.
int platformHeadless();
void setPlatformHeadless(int on);
