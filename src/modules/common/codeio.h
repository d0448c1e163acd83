// Codes of the intermediate document file written through the module's
// output (modules/common/output.h) and read through its input
// (modules/common/input.h). Every routine returns 1, or 0 with the exit code
// of the failed write or read in moduleExitCode.
#pragma once

#include <cstdint>

// Writing a code: ESC GS and the name, then its parameters, then RS.
int writeCodeStart(int number);
int writeCodeEnd();
// A code without parameters: ESC GS name RS.
int writeCode(int number);
// One parameter and its US: decimal (no leading zeros), two upper-case hex
// digits, or the text bytes themselves.
int writeDecimalParameter(int value);
int writeHexParameter(int value);
int writeTextParameter(const uint8_t *text, int length);
// The whole HEX code for byte (its two digits carry no US).
int writeHexCode(uint8_t byte);
// One HEX code for a whole function of the source: first, then count bytes,
// each as two hex digits, no US.
int writeHexBytesCode(uint8_t first, const uint8_t *bytes, int count);
// The whole WWW code passing byte unchanged (one raw byte, no US).
int writeRawCode(uint8_t byte);
// The opening codes of a FROM module (DID 12, RSM, STB).
int writeOpeningCodes();

// After an ESC has been read: reads the GS and the three name bytes into
// name and looks them up; *number is CODE_UNKNOWN for a name not in the list.
// A byte other than GS gives 0 with EXIT_SYNTAX.
int readCodeName(uint8_t name[3], int *number);
// The same without the lookup: the GS and the three name bytes only.
int readCodeNameBytes(uint8_t name[3]);

// Reads one parameter: the bytes up to US or RS. At most capacity of them are
// kept in text (the rest is read and dropped); *length is the count kept and
// *ender the US or RS that ended it. Reads past the end deliver blanks, so a
// truncated file ends in EXIT_SYNTAX after 25 of them.
int readTextParameter(uint8_t *text, int capacity, int *length, uint8_t *ender);
// The same for a decimal parameter (optional sign, digits; see parseDecimal).
int readDecimalParameter(int *value, uint8_t *ender);
// The same, also giving the count of bytes before the US or RS.
int readDecimalParameterCounted(int *value, int *length, uint8_t *ender);
// The same for a hex parameter: the byte its first two digits carry (one
// digit alone is the low digit; none gives 0).
int readHexParameter(int *value, uint8_t *ender);
