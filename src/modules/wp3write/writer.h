// The WordPerfect 3.0 writer: turns the intermediate document file into a
// WordPerfect 3.0 document (characters 0x20-0x7F, single-byte functions and
// multi-byte functions closed by their own byte again).
#pragma once

// The format name shown in the version answer (with its trailing blank).
constexpr const char *WP3W_FORMAT_NAME = "Word Perfect 3.0 ";

// Codes nested in merge text deeper than this are skipped whole, so that no
// file can exhaust the stack.
constexpr int WP3W_MAX_NESTING = 50;

// Converts the module input (the intermediate file) into the module output
// (the document). Characters it cannot place are dropped and set
// moduleDroppedCharacters; codes it cannot express go to the document
// ("/PC"), to the exception list ("/PE", "/P=") or nowhere. 1, or 0 with
// EXIT_READ (the first code cannot be read), EXIT_SYNTAX, EXIT_WRITE,
// EXIT_DISK_FULL, EXIT_WRITE_EXCEPTIONS or EXIT_MEMORY in moduleExitCode.
int wp3wConvert();
