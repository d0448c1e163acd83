// A code of the intermediate file taken whole by a TO module that keeps no
// nesting of its own: its parameters up to the RS, each kept as text and as
// a decimal value, with every code nested inside them passed over.
#pragma once

#include <cstdint>

constexpr int SCAN_PARAMETERS = 48;  // parameters kept; further ones are read and dropped
constexpr int SCAN_TEXT = 48;        // bytes kept of each parameter

struct ScannedCode {
  uint8_t name[3];
  int number;                   // CODE_UNKNOWN for a name not in the list
  int count;                    // parameters kept
  int value[SCAN_PARAMETERS];   // each parameter read as a decimal number
  int length[SCAN_PARAMETERS];  // bytes kept of each
  uint8_t text[SCAN_PARAMETERS][SCAN_TEXT];
  bool trailing;  // the last parameter ended at the RS, without a US
};

// After an ESC: reads the GS and the name into code (readCodeName). 1, or 0
// with EXIT_SYNTAX or the exit code of a failed read.
int scanCodeName(ScannedCode *code);

// Reads the parameters of code up to its RS. A parameter ends at US; bytes
// before the RS without a US (HEX) are one more; WWW carries one raw byte.
// Nested codes are passed over whole, however deep. When show is not null,
// every parameter byte (US included) goes to it as read and each nested code
// as one ">". 1, or 0 with the exit code (EXIT_SYNTAX: WWW without its RS).
int scanCodeParameters(ScannedCode *code, int (*show)(uint8_t));

// Gives the parameters kept in code to show once more, as
// scanCodeParameters gave them: each one's bytes and its US (none after a
// last one that ended at the RS). 1, or 0 when show fails.
int replayCodeParameters(const ScannedCode *code, int (*show)(uint8_t));
