// The WordPerfect 3.0 writer: turns the intermediate document file into a
// WordPerfect 3.0 document (characters 0x20-0x7F, single-byte functions and
// multi-byte functions closed by their own byte again).
#pragma once

// The format name shown in the version answer (with its trailing blank).
constexpr const char *WP3W_FORMAT_NAME = "Word Perfect 3.0 ";

// Merge texts open inside one another at most: a code nested deeper is
// passed over whole and the run ends with 12. The nesting is kept on the
// heap, so this is a bound on memory, far beyond any real document.
constexpr int WP3W_MAX_NESTING = 10000;

// Converts the module input (the intermediate file) into the module output
// (the document). Characters it cannot place (and codes nested too deep)
// are dropped and set moduleDroppedCharacters; codes it cannot express go to the document
// ("/PC"), to the exception list ("/PE", "/P=") or nowhere. 1, or 0 with
// EXIT_READ (the first code cannot be read), EXIT_SYNTAX, EXIT_WRITE,
// EXIT_DISK_FULL, EXIT_WRITE_EXCEPTIONS or EXIT_MEMORY in moduleExitCode.
int wp3wConvert();
