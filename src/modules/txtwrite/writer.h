// The plain-text writer: turns the intermediate document file into a text
// file in code page 437 with CR LF line ends, or with "/U8" in UTF-8 with LF
// line ends.
#pragma once

// The format name shown in the version answer (with its trailing blank).
constexpr const char *TXTW_FORMAT_NAME = "Plain Text ";

// Converts the module input (the intermediate file) into the module output
// (the text): characters as they are, hard returns as CR LF, soft returns as
// blanks, tabs, hard page breaks as form feeds, UCS characters in code page
// 437 (in UTF-8 with "/U8", which also writes LF alone for a line end); header and footer text on
// lines of their own where they stand; footnotes as "[n]" in the text and their text after the end,
// numbered. Every other code is dropped: into the document with "/PC", into the exception list with
// "/PE" or "/P=". Characters it cannot place set moduleDroppedCharacters. 1, or 0 with EXIT_SYNTAX,
// EXIT_READ, EXIT_WRITE, EXIT_DISK_FULL, EXIT_WRITE_EXCEPTIONS or EXIT_MEMORY.
int txtwConvert();
