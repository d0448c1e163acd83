#include "modules/txtread/reader.h"

#include <cstring>

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/input.h"
#include "modules/common/output.h"
#include "modules/common/textrun.h"
#include "modules/common/utf8.h"
#include "platform/codepage.h"
#include "platform/modfile.h"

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

constexpr uint8_t BOM[3] = {0xEF, 0xBB, 0xBF};
constexpr long CHECK_BLOCK = 65536;
constexpr uint32_t C1_FIRST = 0x80;  // the control characters 80h-9Fh
constexpr uint32_t C1_LAST = 0x9F;

bool dropped = false;
bool utf8 = false;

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

// A UCS code for a character by its Unicode value.
int unicodeCharacter(uint32_t value) {
  return writeCodeStart(CODE_UCS) && writeDecimalParameter(static_cast<int>(value)) &&
         writeCodeEnd();
}

// A UTF-8 sequence whose lead byte has been read: its character as a UCS
// code. Bytes that are no character (only in a file that declared itself
// UTF-8 by its byte-order mark) become U+FFFD with the warning; the bytes
// after such a lead are read again as the text they are.
int utf8Character(uint8_t lead) {
  uint8_t sequence[UTF8_MAX_BYTES] = {lead};
  int wanted = utf8SequenceLength(lead);
  int got = 1;
  while (got < wanted && got < UTF8_MAX_BYTES && !inputAtEnd() && readInputByte(&sequence[got]))
    got++;
  if (moduleExitCode != 0) return 0;
  uint32_t value;
  if (wanted > 0 && utf8Decode(sequence, got, &value) == got) {
    if (value >= C1_FIRST && value <= C1_LAST) {
      dropped = true;  // a control character, as the control bytes below 20h
      return 1;
    }
    return unicodeCharacter(value);
  }
  while (got > 1)
    if (!pushBackInput(sequence[--got])) return 0;
  dropped = true;
  return unicodeCharacter(UTF8_REPLACEMENT);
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
  if (c >= 0x80) return utf8 ? utf8Character(c) : internationalCharacter(c);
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

// Reads the file at path: 1 when it is UTF-8 (it begins with the byte-order
// mark, or it is valid UTF-8 and holds a character above 7Fh), else 0 (code
// page 437). *bom tells whether the mark stands at its start. A file that
// cannot be read counts as code page 437 (the conversion then reports it).
int fileIsUtf8(const char *path, bool *bom) {
  *bom = false;
  int handle = modFileOpenRead(path);
  if (handle == MODFILE_NONE) return 0;
  static uint8_t block[CHECK_BLOCK];
  Utf8Check check;
  utf8CheckStart(&check);
  long got;
  bool first = true;
  while (check.valid && (got = modFileRead(handle, block, CHECK_BLOCK)) > 0) {
    if (first && got >= 3 && std::memcmp(block, BOM, 3) == 0) {
      *bom = true;
      break;
    }
    first = false;
    utf8CheckBlock(&check, block, got);
  }
  modFileClose(handle);
  return *bom || (utf8CheckEnd(&check) && check.wide);
}

// Decides the encoding of the document and reads past its byte-order mark.
int chooseEncoding() {
  char path[4096];
  bool bom = false;
  utf8 = moduleHostPath(documentName, path, sizeof path) && fileIsUtf8(path, &bom);
  uint8_t c;
  for (int i = 0; bom && i < 3; i++)
    if (!readInputByte(&c)) return 0;
  return 1;
}

}  // namespace

int txtrConvert() {
  dropped = false;
  if (!chooseEncoding() || !writeOpening()) return 0;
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
