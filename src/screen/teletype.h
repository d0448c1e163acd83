// The teletype area of long operations: rows 0-23 written line by line and
// scrolled up at the bottom, with an abort hint on row 24 that scrolling
// leaves alone. Fixed attributes 7, 0Fh and 70h, not the colour settings.
#pragma once

// Position of the next character: column 0-80 (80 after a character in
// column 79), row 0-23.
extern int ttyColumn;
extern int ttyRow;

// Rows 0-23 blank in attribute 7, position (0, 0).
void ttyClear();
// Sets attr and blanks rows 0-23 in it.
void clearWorkArea(unsigned char attr);
// Writes 32-126 (moving to a new line first when the row is full), line
// feed (next row; on row 23 scrolls rows 0-23), tab (blanks to the next
// multiple of 8, at most to column 79; on a full row it only moves to a new
// line), carriage return (column 0); ignores every other code.
void ttyPutChar(char ch);
void ttyPutString(const char* text);
// ttyClear, the abort hint on row 24 in 70h, attribute 7.
void openProgressScreen();
