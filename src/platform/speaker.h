// The speaker: a tone becomes the terminal's bell (headless: only counted).
#pragma once
#include <cstdint>

// Sounds a tone of the given timer divisor and length; here one bell ring.
void speakerTone(uint16_t divisor, uint16_t duration);
// Rings counted since the start or the last reset.
int speakerCount();
void speakerResetCount();
