// Exit codes of a translator module: its only result. Routines of the module
// frame return 1 or 0 and leave the reason of a failure in moduleExitCode;
// the module then ends at once with that code.
#pragma once

enum ModuleExitCode {
  EXIT_OK = 0,
  EXIT_OPEN_DOCUMENT = 1,      // the document cannot be opened or created
  EXIT_READ = 2,               // a read from the input fails
  EXIT_OPEN_INTERMEDIATE = 3,  // the intermediate file cannot be opened or created
  EXIT_WRITE = 4,              // a write to the output fails
  EXIT_SYNTAX = 5,             // broken intermediate file, or 25 reads past its end
  EXIT_OPEN_EXCEPTIONS = 6,    // the exception list cannot be opened
  EXIT_WRITE_EXCEPTIONS = 7,   // a write to the exception list fails
  EXIT_MEMORY = 8,             // no buffers of 2048 bytes, or no room to push back
  EXIT_ARGUMENTS = 9,          // exactly one option argument
  EXIT_DISK_FULL = 10,         // a write to the output wrote no bytes
  EXIT_DROPPED = 12,           // finished, but characters were dropped
  EXIT_LATER_VERSION = 16,     // a WordPerfect 5.0 or later document, which another module reads
  EXIT_VERSION = 255,          // answer to the "?" version query
};

// 0 until something fails; then the code of the first failure.
extern int moduleExitCode;

// Records code as the module's failure unless one is recorded already;
// returns 0 so that a failing routine can end with "return moduleFail(...)".
int moduleFail(int code);
