#include "modules/txtread/reader.h"

#include <cstring>

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/input.h"
#include "modules/common/output.h"
#include "modules/common/textrun.h"
#include "platform/codepage.h"

namespace {

constexpr uint8_t TAB = 0x09;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t FF = 0x0C;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t CTRL_Z = 0x1A;

// The whole code each control byte becomes: ESC GS name RS.
struct CodeBytes {
  uint8_t bytes[6];
};
constexpr CodeBytes HNL_BYTES = {{CTL_ESC, CTL_GS, 'H', 'N', 'L', CTL_RS}};
constexpr CodeBytes TAB_BYTES = {{CTL_ESC, CTL_GS, 'T', 'A', 'B', CTL_RS}};
constexpr CodeBytes HNP_BYTES = {{CTL_ESC, CTL_GS, 'H', 'N', 'P', CTL_RS}};

bool dropped = false;

// A CR ends a line; an LF right after it belongs to the same line end.
int carriageReturn() {
  uint8_t c;
  if (readInputByte(&c) && c != LF && !pushBackInput(c)) return 0;
  return moduleExitCode == 0 && writeOutputBytes(HNL_BYTES.bytes, 6);
}

// A character of code page 437 above 0x7F: its Unicode value in a UCS code.
int internationalCharacter(uint8_t c) {
  return writeCodeStart(CODE_UCS) && writeDecimalParameter(CP437_UNICODE[c]) && writeCodeEnd();
}

// Ctrl-Z bytes up to the end of the file are DOS's end mark; one followed by
// more text is a control byte like any other.
int ctrlZ() {
  uint8_t c;
  for (;;) {
    if (!readInputByte(&c)) return moduleExitCode == 0;
    if (c != CTRL_Z) break;
  }
  dropped = true;
  return pushBackInput(c);
}

int convertByte(uint8_t c) {
  switch (c) {
    case LF: return writeOutputBytes(HNL_BYTES.bytes, 6);
    case CR: return carriageReturn();
    case TAB: return writeOutputBytes(TAB_BYTES.bytes, 6);
    case FF: return writeOutputBytes(HNP_BYTES.bytes, 6);
    case CTRL_Z: return ctrlZ();
    default: break;
  }
  if (isText(c)) return writeOutputByte(c);
  if (c >= 0x80) return internationalCharacter(c);
  dropped = true;  // a control byte has no place in the text
  return 1;
}

// DID with the plain-text number, then the margins and tab stops every FROM
// module of this system starts with (which also make a WordPerfect document
// written from the file one that other readers recognise).
int writeOpening() {
  const uint8_t *rest =
      static_cast<const uint8_t *>(std::memchr(openingCodes, CTL_RS, openingCodesLength)) + 1;
  return writeCodeStart(CODE_DID) && writeDecimalParameter(TXTR_SOURCE_FORMAT) && writeCodeEnd() &&
         writeOutputBytes(rest, static_cast<int>(openingCodes + openingCodesLength - rest));
}

}  // namespace

int txtrConvert() {
  dropped = false;
  if (!writeOpening()) return 0;
  for (;;) {
    copyTextRun();
    uint8_t c;
    if (!readInputByte(&c)) break;
    if (!convertByte(c)) return 0;
  }
  if (moduleExitCode != 0) return 0;
  if (dropped) {
    // The text lost bytes: the run ends with the warning, and the source
    // stays so that nothing is lost for good.
    moduleDroppedCharacters = 1;
    moduleOptions = static_cast<uint16_t>(moduleOptions & ~OPTION_DELETE_SOURCE);
  }
  return 1;
}

int txtrRun(int argc, char **argv) {
  int code = moduleRun(argc, argv, TXTR_FORMAT_NAME, MODULE_FROM, txtrConvert);
  return code == EXIT_OK && moduleDroppedCharacters ? EXIT_DROPPED : code;
}
