// A direct table from code names to code numbers for the writer's hot path:
// the same answers as codeNumber (modules/common/codes.h) without a search.
#pragma once

#include <cstdint>

// Number of the code whose name is exactly the three bytes at name;
// CODE_UNKNOWN when they name no code.
int wp3wCodeNumber(const uint8_t *name);

// After an ESC: reads the GS and the three name bytes into name and looks
// them up, as readCodeName does. 1, or 0 with EXIT_SYNTAX (no GS) or the
// exit code of a failed read.
int wp3wReadCodeName(uint8_t name[3], int *number);
