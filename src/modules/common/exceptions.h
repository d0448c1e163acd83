// The exception list: a text file of the codes a TO module could not handle.
// A header comes before the first record only, so a run without records
// leaves a new list empty and an old one unchanged. Layout of a record:
//   "At location " + position right-aligned in 9 + " in file ==>   "
//   + "<" + name + the code's parameter bytes as shown + ">" CR LF.
// Failures: a write of no bytes gives EXIT_WRITE, any other failed write
// EXIT_WRITE_EXCEPTIONS.
#pragma once

#include <cstdint>

// Opens the list at hostPath: created or truncated when create is set, else
// opened for appending (created when missing). documentName goes into the
// header. 1, or 0 with EXIT_OPEN_EXCEPTIONS.
int exceptionListOpen(const char *hostPath, int create, const char *documentName);
// 1 while the list is open.
int exceptionListIsOpen();

// Starts a record for the code with the three name bytes at location (the
// bytes written to the target so far), writing the header first if no
// record was written yet.
int exceptionRecordStart(uint64_t location, const uint8_t *name);
// Adds one parameter byte as shown (shownParameterByte).
int exceptionRecordByte(uint8_t byte);
// Adds the mark of a code nested in the parameters: ">".
int exceptionRecordNested();
// Ends the record with ">" CR LF.
int exceptionRecordEnd();

struct ScannedCode;
// A whole record for a code: its name and parameters, replayed from what
// its scan kept (replay) or read on from the input. 1; 0 with the exit code.
int exceptionRecordCode(uint64_t location, ScannedCode *code, int replay);
// A whole record for a control byte that stood as text: the HEX code that
// would carry it. 1; 0 with the exit code.
int exceptionRecordHexByte(uint64_t location, uint8_t byte);

// Writes what is buffered and closes the list. 1, or 0 with the exit code
// (the list is closed either way).
int exceptionListClose();

// How a parameter byte of an unhandled code is shown: US as "|", GS as "<",
// any other byte unchanged.
uint8_t shownParameterByte(uint8_t byte);
