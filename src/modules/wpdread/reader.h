// The reader of every WordPerfect version libwpd reads (4.2, 5.x, 6.x and
// later, and the Macintosh versions): turns a document into the
// intermediate document file.
#pragma once

// The format name shown in the version answer (with its trailing blank).
constexpr const char *WPDR_FORMAT_NAME = "WordPerfect ";

// The number the reader's DID code carries: a document read through libwpd.
constexpr int WPDR_SOURCE_FORMAT = 13;

// The exit code of a document libwpd does not read, or one protected by a
// password: ZTMAC shows it as "Error invalid document".
constexpr int WPDR_EXIT_NOT_READABLE = 9;

// The largest document taken (libwpd counts in 32 bits).
constexpr long WPDR_MAX_DOCUMENT = 0x7FFFFFFFL;

// Converts the module input (the document, read whole into memory) into the
// module output: DID, the page margins as RSM, then the document's text
// and codes (modules/wpdread/events.h). 1; or 0 with
// WPDR_EXIT_NOT_READABLE (not a document libwpd reads, or encrypted),
// EXIT_READ (a read failed, or libwpd could not read the document to its
// end), EXIT_MEMORY, EXIT_WRITE or EXIT_DISK_FULL. Pictures, equations and
// fields other than page numbers are left out and set
// moduleDroppedCharacters, as are control characters.
int wpdrConvert();

// The whole module run (moduleRun with wpdrConvert); a run that left
// something out ends with EXIT_DROPPED instead of EXIT_OK.
int wpdrRun(int argc, char **argv);
