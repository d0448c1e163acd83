/*
 * Holds the live options record and the rules for filling, checking and displaying it. The colour
 * helpers build the attribute words that the factory reset stores, and the validity check lets a
 * loaded record be refused before it replaces the live one. The date text is a separate rendering,
 * so formatCopyDate must run again after copyDate changes.
 */
#include "core/settings.h"

// These starting values must agree with settingsFactoryValues, which sets the same options at run
// time.
SettingsBlock settings = {
    "ZantorCfg",
    0,    // baudCode: 57600
    0,    // commPort: COM1
    0,    // convertCrLf
    0,    // convertToAscii
    0,    // creatorIndex
    0,    // copyNewerOnly
    0,    // confirmOverwrite
    0,    // dateRangeOp
    0,    // sortBy
    0,    // removeSnow
    0,    // copyDate
    7,    // loLightAttr
    15,   // hiLightAttr
    112,  // barAttr
    0,    // transferMethod
    0,    // convertIntlChars
    0,    // fromTranslator
    1,    // toTranslator
};

// Saved records hold only the row number in creatorIndex, so reordering the rows would change what
// an existing record selects.
const CreatorEntry creatorTable[CREATOR_COUNT] = {
    {" None ", "????", "TEXT"},    {" MacWrite ", "MACA", "TEXT"},
    {" MS-Word ", "MSWD", "TEXT"}, {" Word Perfect ", "SSIW", "WPPC"},
    {" Excel ", "XCEL", "TEXT"},   {" PageMaker 2.0 ", "ALD2", "PUBF"},
};

char copyDateText[9] = "mm/dd/yy";

uint16_t loLightFromColours(int loLight, int background) {
  return static_cast<uint16_t>(background * 16 + loLight);
}
// Adding 8 sets the bright bit of the foreground: colour 7 on background 0 gives 15.
uint16_t hiLightFromColours(int hiLight, int background) {
  return static_cast<uint16_t>(background * 16 + hiLight + 8);
}
// The colour goes into the background half and the foreground stays 0: colour 7 gives 112.
uint16_t barFromColours(int hiLight) { return static_cast<uint16_t>(hiLight * 16); }

void settingsFactoryValues(SettingsBlock* block) {
  block->baudCode = 0;
  block->commPort = 0;
  block->convertCrLf = 0;
  block->convertToAscii = 0;
  block->creatorIndex = 0;
  block->copyNewerOnly = 0;
  block->confirmOverwrite = 0;
  block->dateRangeOp = 0;
  block->sortBy = 0;
  block->removeSnow = 0;
  block->copyDate = 0;
  block->loLightAttr = loLightFromColours(7, 0);
  block->hiLightAttr = hiLightFromColours(7, 0);
  block->barAttr = barFromColours(7);
  block->transferMethod = 0;
  block->convertIntlChars = 0;
}

namespace {

// The remainder on the tens keeps each place to a single digit, and no terminator is written.
void putTwoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

void formatCopyDate() {
  uint16_t date = settings.copyDate;
  if (date == 0) {
    const char* blank = "mm/dd/yy";
    // Nine characters, so that the NUL is copied as well.
    for (int i = 0; i < 9; ++i) copyDateText[i] = blank[i];
    return;
  }
  // The packed word has the day in bits 0-4, the month in bits 5-8 and the years since 1980 above.
  // For example, 6255 holds 12, 3 and 15 and gives "03/15/92".
  putTwoDigits(copyDateText, date >> 5 & 0x0F);
  copyDateText[2] = '/';
  putTwoDigits(copyDateText + 3, date & 0x1F);
  copyDateText[5] = '/';
  putTwoDigits(copyDateText + 6, ((date >> 9) + 1980) % 100);
  copyDateText[8] = 0;
}

int settingsValid(const SettingsBlock& block) {
  const uint16_t yesNo[] = {block.convertCrLf,      block.convertToAscii, block.copyNewerOnly,
                            block.confirmOverwrite, block.removeSnow,     block.transferMethod,
                            block.convertIntlChars};
  for (uint16_t word : yesNo)
    if (word > 1) return 0;
  // The unsigned words need only an upper bound; the translator indexes are signed, and -1 is
  // accepted.
  return block.baudCode <= 3 && block.commPort <= 1 && block.creatorIndex < CREATOR_COUNT &&
         block.dateRangeOp <= 5 && block.sortBy <= 4 && block.loLightAttr <= 0xFF &&
         block.hiLightAttr <= 0xFF && block.barAttr <= 0xFF && block.fromTranslator >= -1 &&
         block.toTranslator >= -1;
}
