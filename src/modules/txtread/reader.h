// The plain-text reader: turns a text file in UTF-8 or code page 437, with
// CR LF, LF or CR line ends, into the intermediate document file.
#pragma once

// The format name shown in the version answer (with its trailing blank).
constexpr const char *TXTR_FORMAT_NAME = "Plain Text ";

// The number the reader's DID code carries: the source was plain text.
constexpr int TXTR_SOURCE_FORMAT = 1;

// Converts the module input (a text file) into the module output (the
// intermediate file): DID, the margins and tab stops of the opening codes,
// then every line end as HNL, a tab as TAB, a form
// feed as HNP, bytes 0x20-0x7F as text and every other character as a UCS
// code carrying its Unicode value. The document is UTF-8 when it begins with
// the byte-order mark (which is dropped) or when all of it is valid UTF-8
// with a character above 7Fh; else code page 437. In a file that declared
// itself UTF-8, bytes that are no character become U+FFFD and set
// moduleDroppedCharacters. Other control bytes (80h-9Fh too) are dropped and set
// moduleDroppedCharacters (and keep the source: "/D" is cleared); Ctrl-Z
// bytes that end the file are its end mark and dropped silently. 1, or 0
// with EXIT_READ, EXIT_WRITE, EXIT_DISK_FULL or EXIT_MEMORY.
int txtrConvert();

// The whole module run (moduleRun with txtrConvert); a run that dropped
// control bytes ends with EXIT_DROPPED instead of EXIT_OK.
int txtrRun(int argc, char **argv);
