// The WordPerfect 3.0 reader: turns a document (bytes 0x20-0x7F are text,
// every other byte a function, a multi-byte function closed by its own byte
// again) into the intermediate document file.
#pragma once

// The format name shown in the version answer (with its trailing blank).
constexpr const char *WP3R_FORMAT_NAME = "Word Perfect 3.0 ";

// Said on standard error (from the shell) when the document is WordPerfect
// 5.0 or later, which the module of that name reads.
constexpr const char *WP3R_LATER_VERSION_TEXT =
    "wp3read: this is a WordPerfect 5.0 or later document (it begins FF \"WPC\"): translate it "
    "from \"wordperfect all\" (wpdread, QVLWPDF.EXE); nothing was written";

// Functions open inside one another at most (merge text, super- and
// subscripts, footnotes and headers): a function nested deeper becomes a
// HEX code and the run ends with 12. The nesting is kept on the heap, so
// this is a bound on memory, far beyond any real document.
constexpr int WP3R_MAX_NESTING = 10000;

// Converts the module input (a document) into the module output (the
// intermediate file): the opening codes, then every byte of the input. A
// function left open at the end of the input is closed there. WordPerfect
// 4.x's extended characters (0xE1) become UCS codes, its footnotes and
// endnotes (0xE2) FTN with their text, the page number of its header text
// (0x02) PGN. Any other function without a code (0xE1-0xFE) is carried
// whole as HEX codes when its closing byte comes. Nesting past
// WP3R_MAX_NESTING sets moduleDroppedCharacters. 1, or 0 with
// EXIT_LATER_VERSION (the document begins FF "WPC"; nothing is written),
// EXIT_READ, EXIT_WRITE, EXIT_DISK_FULL or EXIT_MEMORY in moduleExitCode.
int wp3rConvert();
