// The translator table: the document formats CONFIG.ZTM lists, read once at
// start-up and kept sorted by name for the whole run. The selection menu
// picks two of them by position (settings.fromTranslator, .toTranslator);
// X-late takes the module names, options and extension from them.
#pragma once
#include <cstdint>

constexpr int TRANSLATOR_NAME_BYTES = 16;  // at most 15 characters and NUL
constexpr int TRANSLATOR_FIELD_BYTES = 4;  // at most 3 characters and NUL
constexpr int CONFIG_PATH_BYTES = 80;      // the path CONFIG.ZTM is found under
constexpr const char* CONFIG_FILE_NAME = "CONFIG.ZTM";

struct TranslatorEntry {
  char name[TRANSLATOR_NAME_BYTES];        // shown in the menu and the X-late lines
  char code[TRANSLATOR_FIELD_BYTES];       // modules "QVL" + code + "F.EXE" / "T.EXE"
  char option[TRANSLATOR_FIELD_BYTES];     // one more argument for the module; may be empty
  char extension[TRANSLATOR_FIELD_BYTES];  // of a translated file, without the dot
};
static_assert(sizeof(TranslatorEntry) == 28);

// translatorCount complete entries, ascending by name compared byte by byte
// (null until a table was allocated; never freed).
extern TranslatorEntry* translatorTable;
extern int16_t translatorCount;

// Reads CONFIG.ZTM, found with findOnPath (current directory, then PATH; a
// path longer than 79 characters counts as not found), into the table.
// Fields end at TAB or CR (the byte after a CR is dropped), four make a
// record, a record cut off by the end of the file is dropped; a field longer
// than its slot keeps what fits and the rest is skipped. 1 when the file was
// found and a table allocated; 0 with an empty table otherwise. A read error
// ends the file; running out of memory keeps the records read so far.
int loadTranslatorTable();
// 1 when the table has entries and both settings indexes stand inside it.
int translatorsChosen();
