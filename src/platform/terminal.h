// The terminal: the renderer that shows the video memory with ncurses (wide
// characters, code page 437 glyphs, the 16 text colours), and the source of
// key input while it is open.
//
// terminalOpen takes the terminal over; terminalClose gives it back exactly
// as it was (screen contents, cursor, modes). terminalClose also runs at
// exit and on every signal that ends the program (platform/signals.h),
// which then takes its usual effect; SIGPIPE is ignored. Stopped from
// outside and continued (SIGCONT), the program takes the terminal back:
// its modes are set again and the next render redraws the whole screen.
// A terminal that goes away without a hang-up signal reaching the program
// ends it as SIGHUP would. Made smaller than 80 x 25 while the program runs,
// the terminal shows only a line saying so until it is large enough again.
// The common sequences of the cursor keys, Home, End, PgUp, PgDn, Insert,
// Delete and F1 are keys even where the terminal type does not name them;
// those of keys a PC keyboard lacks and stray mouse reports give no key.
#pragma once
#include <cstdint>

// Takes over the terminal on standard input and output. 1 on success; 0 when
// there is no terminal, it is smaller than 80 x 25, or its type (TERM) is
// not set, unknown or cannot place the cursor, with the reason in
// terminalOpenError() and the terminal untouched.
int terminalOpen();
const char* terminalOpenError();
// Gives the terminal back; harmless when it is not open.
void terminalClose();
int terminalIsOpen();
// Copies the video memory and the hardware cursor to the terminal (only the
// cells that changed since the last time; nothing at all when none did).
// Nothing when not open. Every wait for input renders first.
void terminalRender();
// terminalRender when 50 ms have passed since the last one: called on every
// look at the keyboard, so that a long operation that only polls for Esc
// still shows its progress.
void terminalRenderIfDue();
// Rings the terminal's bell.
void terminalBell();
// Reads the key input that arrives within timeoutMs (0: only what is there;
// -1: wait for a key) as BIOS key words (platform/keywords.h) into words,
// at most `most` (1 or more) of them. Returns the number of words read.
int terminalReadInput(int timeoutMs, uint16_t* words, int most);
// The descriptor key input arrives on.
int terminalInputDescriptor();
