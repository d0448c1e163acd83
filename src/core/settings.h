// The settings record: all user options, one record in the program's
// initialised data, so that the executable file carries the marker and the
// 36 bytes of words after it; Save rewrites those bytes in the file and they
// become the next start's defaults. A program file that is not the user's
// to rewrite keeps the words in a per-user record instead, which start-up
// reads in place of the file's (core/fileservices.h).
//
// To find the block in a file, compare with settings.marker (the running
// copy); never write the marker text as a literal anywhere else, or the file
// would hold it twice.
#pragma once
#include <cstdint>

constexpr int SETTINGS_MARKER_BYTES = 10;  // "ZantorCfg" and NUL
constexpr int SETTINGS_WORDS_BYTES = 36;   // the 18 words after it

struct SettingsBlock {
  char marker[SETTINGS_MARKER_BYTES];
  uint16_t baudCode;     // 0 57600, 1 38400, 2 19200, 3 9600 baud
  uint16_t commPort;     // 0 COM1, 1 COM2
  uint16_t convertCrLf;  // 0 No, 1 Yes
  uint16_t convertToAscii;
  uint16_t creatorIndex;  // 0-5, index of creatorTable
  uint16_t copyNewerOnly;
  uint16_t confirmOverwrite;
  uint16_t dateRangeOp;  // 0 "=", 1 ">", 2 "<", 3 ">=", 4 "<=", 5 "<>"
  uint16_t sortBy;       // 0 Name, 1 .Ext, 2 Size, 3 Date, 4 None
  uint16_t removeSnow;
  uint16_t copyDate;        // packed DOS date, 0 none
  uint16_t loLightAttr;     // background x 16 + LoLight colour
  uint16_t hiLightAttr;     // background x 16 + HiLight colour + 8
  uint16_t barAttr;         // HiLight colour x 16
  uint16_t transferMethod;  // 0 Text, 1 MacBinary
  uint16_t convertIntlChars;
  int16_t fromTranslator;  // indexes of the translator table
  int16_t toTranslator;
};
static_assert(sizeof(SettingsBlock) == SETTINGS_MARKER_BYTES + SETTINGS_WORDS_BYTES);

// The record, with the factory values as shipped.
extern SettingsBlock settings;

// Sets every option word of *block to its factory value (57600 baud, COM1,
// every Yes/No No, Name sort, Text, no copy date, colours LoLight 7, HiLight
// 7, background 0); the marker and the two translator indexes are kept.
void settingsFactoryValues(SettingsBlock* block);

// 1 when every option word of the block lies in its range (the Yes/No
// words 0 or 1, the codes and indexes within their lists, the attributes
// below 256, the translator indexes -1 or more); the copy date is not
// checked, as the form shows any.
int settingsValid(const SettingsBlock& block);

// Makes attributes from three colours 0-7, as the block holds them.
uint16_t loLightFromColours(int loLight, int background);
uint16_t hiLightFromColours(int hiLight, int background);
uint16_t barFromColours(int hiLight);

struct CreatorEntry {
  char label[16];   // as shown, NUL-padded
  char creator[6];  // 4 characters and two NULs
  char fileType[6];
};
static_assert(sizeof(CreatorEntry) == 28);
constexpr int CREATOR_COUNT = 6;
extern const CreatorEntry creatorTable[CREATOR_COUNT];

// "mm/dd/yy" when copyDate is 0, else the date as month/day/year, each two
// digits; formatCopyDate renders it from settings.copyDate.
extern char copyDateText[9];
void formatCopyDate();
