// Running a translator module of the translator table: the module file
// found as X-late finds it (current directory, then PATH), its arguments
// handed over as a DOS command tail, and its exit code read as one of the
// module results, each with its text.
#pragma once
#include <cstdint>

#include "translate/translators.h"

constexpr int16_t MODULE_RESULT_OPEN_FAILED = 1;     // the document cannot be opened
constexpr int16_t MODULE_RESULT_WARNING = 12;        // converted, possibly with errors
constexpr int16_t MODULE_RESULT_DOS_ERROR = 13;      // ended by a signal, or a code above 16
constexpr int16_t MODULE_RESULT_NOT_FOUND = 14;      // not on the PATH, or it could not start
constexpr int16_t MODULE_RESULT_LATER_VERSION = 16;  // WordPerfect 5.0 or later: another module
constexpr int MODULE_RESULT_COUNT = 17;
extern const char* const moduleResultTexts[MODULE_RESULT_COUNT];

// Runs the module "QVL" + the entry's code + suffix ("F.EXE" or "T.EXE"),
// found in the current directory or along PATH, with args (ended by a null)
// joined into one command tail and split at its blanks, as DOS hands a tail
// to a program: an empty argument is no argument. The DOS exit status; -1
// when the module is not found or cannot start (a tail over 127 characters).
int runTranslatorModule(const TranslatorEntry& entry, const char* suffix, const char* const* args);

// A module's DOS exit status as a module result: 14 when it did not start,
// 13 for a signal or a code the table has no text for.
int16_t moduleResultOf(int status);
