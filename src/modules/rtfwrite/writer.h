// The RTF writer: turns the intermediate document file into an RTF document
// that today's word processors open with its formatting.
#pragma once

// The format name shown in the version answer (with its trailing blank).
constexpr const char *RTFW_FORMAT_NAME = "RTF ";

// Twips (1/1440 inch) per column of the intermediate file's margins, tab
// stops and indents: ten characters to the inch.
constexpr int RTFW_COLUMN_TWIPS = 144;
// The page: US letter, in columns of a tenth of an inch.
constexpr int RTFW_PAGE_COLUMNS = 85;

// Converts the module input (the intermediate file) into the module output
// (the RTF document): text with its characters by their Unicode values,
// bold, underline, double underline, italics, strikeout, super- and
// subscripts, centred and flush-right lines, margins, tab stops, line
// spacing, indents, hard page breaks, headers and footers, footnotes, and
// the fonts that SFT codes name. Every other code is dropped: into the
// document with "/PC", into the exception list with "/PE" or "/P=".
// Characters it cannot place set moduleDroppedCharacters. 1, or 0 with
// EXIT_SYNTAX, EXIT_READ, EXIT_WRITE, EXIT_DISK_FULL or EXIT_WRITE_EXCEPTIONS.
int rtfwConvert();
