#include "modules/wp3read/reader.h"

#include <cstddef>
#include <cstring>

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/grouplength.h"
#include "modules/common/input.h"
#include "modules/common/nesting.h"
#include "modules/common/output.h"
#include "modules/common/textrun.h"
#include "modules/common/wpcharset.h"
#include "modules/wp3read/functions.h"
#include "platform/modmemory.h"
#include "platform/modterm.h"

namespace {

constexpr uint8_t PAGE_NUMBER = 0x0E;  // "#" inside header and footnote text
constexpr uint8_t MERGE_END = '^';     // ends the text of MG0
constexpr uint8_t HEADER_TEXT_END = 0xFF;
constexpr uint8_t HEADER_BYTE = 0xD1;
constexpr uint8_t FOOTNOTE_BYTE = 0xD2;
constexpr uint8_t LRT_BYTE = 0xE0;
constexpr uint8_t NOTE_BYTE = 0xE2;       // a footnote or endnote of WordPerfect 4.x
constexpr uint8_t NOTE_MARGINS = 0xFF;    // ends the numbers of a 4.x note
constexpr int NOTE_NUMBERS_MIN = 5;       // def, two number bytes, two line bytes
constexpr uint8_t PAGE_NUMBER_4X = 0x02;  // the page number in 4.x header text
constexpr uint8_t LATER_VERSION[4] = {0xFF, 'W', 'P', 'C'};  // WordPerfect 5.0 and later
constexpr uint8_t HEADER_NO_TEXT = 0xFF;                     // fifth header byte of an empty header
constexpr int EMPTY_HEADER_LEFT = 10;                        // margins supplied for an empty header
constexpr int EMPTY_HEADER_RIGHT = 74;

// Set once a read found the end of the input (or failed): every loop stops.
bool inputEnded = false;

// Reads the next byte: 1, or 0 at the end of the input or after a failed read.
inline int next(uint8_t *c) {
  if (inputEnded) return 0;
  if (readInputByte(c)) return 1;
  inputEnded = true;
  return 0;
}

int convertFunction(uint8_t b);

inline bool nests(Wp3rRule rule) {
  return rule == WP3R_MERGE_TEXT || rule == WP3R_SCRIPT || rule == WP3R_HEADER ||
         rule == WP3R_FOOTNOTE;
}

// The parameter bytes up to the closing byte (or the end of the input), as
// decimal numbers or hex bytes; CEP and STP halve each, SFL the second and
// the fourth.
// Each byte value as a decimal parameter (digits and US), built at first use.
struct ByteParameter {
  uint8_t length;
  uint8_t text[4];
};
ByteParameter byteParameters[256];
bool byteParametersBuilt = false;

inline int writeByteParameter(int value) {
  if (!byteParametersBuilt) {
    for (int v = 0; v < 256; v++) {
      ByteParameter &p = byteParameters[v];
      int n = formatDecimal(p.text, v);
      p.text[n++] = CTL_US;
      p.length = static_cast<uint8_t>(n);
    }
    byteParametersBuilt = true;
  }
  return writeOutputBytes(byteParameters[value].text, byteParameters[value].length);
}

int byteList(uint8_t closing, Wp3rRule rule) {
  uint8_t c;
  for (int index = 0; next(&c) && c != closing; index++) {
    int value = c;
    int ok;
    if (rule == WP3R_HEX) {
      ok = writeHexParameter(value);
    } else {
      if (rule == WP3R_HALVED || (rule == WP3R_SFL && (index == 1 || index == 3))) value /= 2;
      ok = writeByteParameter(value);
    }
    if (!ok) return 0;
  }
  return moduleExitCode == 0;
}

// Reads count parameter bytes into p; returns how many the input still held.
int readFixed(uint8_t *p, int count) {
  int n = 0;
  while (n < count && next(&p[n])) n++;
  return n;
}

// LRT: the two parameter bytes themselves are carried as the two numbers, so
// that the writer puts the same bytes back; the rest up to 0xE0 is skipped.
int lrtRule() {
  uint8_t p[2];
  int n = readFixed(p, 2);
  for (int i = 0; i < n; i++)
    if (!writeDecimalParameter(p[i])) return 0;
  uint8_t c;
  while (next(&c) && c != LRT_BYTE) {
  }
  return moduleExitCode == 0;
}

// The bytes that build the codes of the intermediate file cannot stand in a
// text parameter.
inline bool isCodeControl(uint8_t c) {
  return c == CTL_ESC || c == CTL_GS || c == CTL_US || c == CTL_RS;
}

// MG0: the bytes up to "^" unchanged, then US. ESC, GS, US and RS are left
// out: in the parameter they would break the code (the writer drops a US
// there anyway).
int mergeNameRule() {
  uint8_t c;
  while (next(&c) && c != MERGE_END)
    if (!isCodeControl(c) && !writeOutputByte(c)) return 0;
  return moduleExitCode == 0 && writeOutputByte(CTL_US);
}

// What an open function still has to do, innermost last on openFunctions:
// merge text up to its closing byte, a super- or subscript run (waiting for
// its next character, or for the byte that would continue the run), and
// footnote or header text up to its closing byte.
enum OpenKind : uint8_t {
  OPEN_MERGE_TEXT,
  OPEN_SCRIPT_CHARACTER,
  OPEN_SCRIPT_NEXT,
  OPEN_FOOTNOTE_TEXT,
  OPEN_HEADER_TEXT,
  OPEN_NOTE_TEXT,  // a 4.x footnote or endnote: its text up to 0xE2
};

struct OpenFunction {
  uint8_t kind;
  uint8_t b;  // the function byte
};

NestingStack openFunctions;

// Opens function b of kind on the stack.
int open(OpenKind kind, uint8_t b) {
  OpenFunction f = {kind, b};
  return nestingPush(&openFunctions, &f);
}

// One byte of enclosed or merge text: a character, or a nested function.
inline int textOrFunction(uint8_t c) { return isText(c) ? writeOutputByte(c) : convertFunction(c); }

// After the header text and ESC GS HFX: the byte after 0xFF halved, the
// definition byte, then the bytes up to the closing 0xD1 as decimal numbers.
// The caller writes the final RS.
int headerTail() {
  uint8_t c;
  int ok = 1;
  if (next(&c)) ok = writeDecimalParameter(c / 2);
  if (ok && next(&c)) ok = writeHexParameter(c);
  return ok && byteList(HEADER_BYTE, WP3R_DECIMAL);
}

// 0xD1: a header (HF1) or footer (HF2) with its text up to 0xFF, then HFX
// with the bytes up to the closing 0xD1. An empty one (fifth byte 0xFF) is
// announced by HFD and gets the default margins; its text is opened on the
// stack otherwise.
int headerRule() {
  uint8_t p[6];
  int n = readFixed(p, 5);
  bool empty = n == 5 && p[4] == HEADER_NO_TEXT;
  if (empty) {
    if (!writeCode(CODE_HFD)) return 0;
    p[4] = EMPTY_HEADER_LEFT;
    p[5] = EMPTY_HEADER_RIGHT;
    n = 6;
  } else if (n == 5 && next(&p[5])) {
    n = 6;
  }
  bool footer = n == 0 || (p[0] & 3) < 2;
  if (!writeCodeStart(footer ? CODE_HF2 : CODE_HF1)) return 0;
  int ok = 1;
  if (n > 0) ok = writeHexParameter(p[0]);
  if (ok && n > 1) ok = writeDecimalParameter(p[1] / 2);
  for (int i = 4; ok && i < n; i++) ok = writeDecimalParameter(p[i]);
  ok = ok && writeDecimalParameter(0) &&
       writeTextParameter(reinterpret_cast<const uint8_t *>(footer ? "02" : "64"), 2);
  if (!ok || !writeCodeEnd()) return 0;
  if (!empty) return open(OPEN_HEADER_TEXT, HEADER_BYTE);
  return writeCodeStart(CODE_HFX) && headerTail() && writeCodeEnd();
}

// FTN: five parameter bytes, the third left out; the footnote text up to
// 0xD2 is opened on the stack.
int footnoteRule() {
  uint8_t p[5];
  int n = readFixed(p, 5);
  for (int i = 0; i < n; i++)
    if (i != 2 && !writeDecimalParameter(p[i])) return 0;
  return writeCodeEnd() && open(OPEN_FOOTNOTE_TEXT, FOOTNOTE_BYTE);
}

// The bytes after an unknown function byte, read to find its end.
uint8_t *unknownGroup = nullptr;

// Reads up to limit bytes after the function byte b into unknownGroup,
// stopping after a b when stopAtB is set, never past the end of the input.
// Returns the count; *closed tells whether the last byte read is b.
int readGroup(uint8_t b, int limit, bool stopAtB, bool *closed) {
  int n = 0;
  *closed = false;
  // A function of fixed length that stands whole in the buffer: copied.
  if (!stopAtB && inputLimit - inputNext >= limit) {
    std::memcpy(unknownGroup, inputNext, static_cast<size_t>(limit));
    inputNext += limit;
    *closed = limit > 0 && unknownGroup[limit - 1] == b;
    return limit;
  }
  while (n < limit && !inputAtEnd() && readInputByte(&unknownGroup[n])) {
    *closed = unknownGroup[n++] == b;
    if (*closed && stopAtB) break;
  }
  return n;
}

// Puts the n bytes of unknownGroup back to be read again. 1, or 0.
int putGroupBack(int n) {
  while (n > 0)
    if (!pushBackInput(unknownGroup[--n])) return 0;
  return 1;
}

// The group buffer, taken at first use. 1, or 0 with EXIT_MEMORY.
int takeGroupBuffer() {
  if (unknownGroup == nullptr &&
      (unknownGroup = static_cast<uint8_t *>(modMemoryTake(WP_UNKNOWN_GROUP_MAX))) == nullptr)
    return moduleFail(EXIT_MEMORY);
  return 1;
}

// A function byte b in 0xE1-0xFE without a code, with its parameters up to
// its closing byte (at its length, or else at the next b), is carried whole
// in one HEX code: b, each parameter byte and the closing byte, so that a
// writer can put the function back as it was. When no closing byte comes,
// only b becomes a HEX code and the bytes after it are read again as text
// and functions.
int unknownFunction(uint8_t b) {
  if (b < WP_UNKNOWN_FIRST || b > WP_UNKNOWN_LAST) return writeHexCode(b);
  if (!takeGroupBuffer()) return 0;
  int length = wpUnknownLength(b);
  bool closed = false;
  int n = 0;
  if (length > 0) {
    n = readGroup(b, length - 1, false, &closed);
    if (!closed || n != length - 1) {
      if (!putGroupBack(n)) return 0;
      closed = false;
    }
  }
  if (!closed) {
    n = readGroup(b, WP_UNKNOWN_GROUP_MAX, true, &closed);
    if (!closed) return moduleExitCode == 0 && putGroupBack(n) && writeHexCode(b);
  }
  return moduleExitCode == 0 && writeHexBytesCode(b, unknownGroup, n);
}

// 0xE1 of WordPerfect 4.x: one character of the extended set between two
// 0xE1, written as a UCS code with its Unicode value (0 for 00h, which has
// none). Any other group 0xE1 is carried whole as HEX codes.
// The UCS code of each extended character, built at first use.
struct CharacterCode {
  uint8_t length;
  uint8_t bytes[15];  // ESC GS "UCS", up to 7 digits, US, RS
};
CharacterCode characterCodes[256];
bool characterCodesBuilt = false;

void buildCharacterCodes() {
  for (int c = 0; c < 256; c++) {
    CharacterCode &k = characterCodes[c];
    const uint8_t start[5] = {CTL_ESC, CTL_GS, 'U', 'C', 'S'};
    for (int i = 0; i < 5; i++) k.bytes[i] = start[i];
    int n = 5 + formatDecimal(k.bytes + 5,
                              static_cast<int>(wpExtendedUnicode(static_cast<uint8_t>(c))));
    k.bytes[n++] = CTL_US;
    k.bytes[n++] = CTL_RS;
    k.length = static_cast<uint8_t>(n);
  }
  characterCodesBuilt = true;
}

inline int writeCharacterCode(uint8_t c) {
  if (!characterCodesBuilt) buildCharacterCodes();
  return writeOutputBytes(characterCodes[c].bytes, characterCodes[c].length);
}

int extendedCharacter() {
  // The character and its closing byte in the buffer already: the common case.
  if (inputLimit - inputNext >= 2 && inputNext[1] == WP_EXTENDED_CHARACTER) {
    uint8_t c = inputNext[0];
    inputNext += 2;
    return writeCharacterCode(c);
  }
  uint8_t c[2];
  int n = 0;
  while (n < 2 && !inputAtEnd() && readInputByte(&c[n])) n++;
  if (moduleExitCode != 0) return 0;
  if (n == 2 && c[1] == WP_EXTENDED_CHARACTER) return writeCharacterCode(c[0]);
  while (n > 0)
    if (!pushBackInput(c[--n])) return 0;
  return unknownFunction(WP_EXTENDED_CHARACTER);
}

// 0xE2 of WordPerfect 4.x: a footnote or endnote. Its definition byte, the
// number and line bytes and the rest up to 0xFF, then the two margins, then
// the text up to the closing 0xE2. Written as FTN with the note's number
// (0 for one numbered by characters), its lines and margins, and then every
// byte before the 0xFF as a hex byte, so that a writer can put the function
// back as it was; the text is opened on the stack. A group without that
// shape is carried whole as HEX codes.
int noteRule() {
  if (!takeGroupBuffer()) return 0;
  int n = 0;
  bool shaped = false;
  while (n < WP_UNKNOWN_GROUP_MAX - 2 && !inputAtEnd() && readInputByte(&unknownGroup[n])) {
    uint8_t c = unknownGroup[n++];
    if (c == NOTE_BYTE) break;
    if (c == NOTE_MARGINS) {
      shaped = n - 1 >= NOTE_NUMBERS_MIN;
      break;
    }
  }
  int margins = 0;
  while (shaped && margins < 2 && !inputAtEnd() && readInputByte(&unknownGroup[n])) {
    n++;
    margins++;
  }
  if (moduleExitCode != 0) return 0;
  if (!shaped || margins < 2) return putGroupBack(n) && unknownFunction(NOTE_BYTE);
  const uint8_t *g = unknownGroup;
  int head = n - 3;  // the bytes before 0xFF
  int number = (g[0] & 1) ? 0 : (g[1] & 0x7F) << 7 | (g[2] & 0x7F);
  int lines = (g[3] & 0x7F) << 7 | (g[4] & 0x7F);
  if (!writeCodeStart(CODE_FTN) || !writeDecimalParameter(number) ||
      !writeDecimalParameter(lines) || !writeDecimalParameter(g[n - 2]) ||
      !writeDecimalParameter(g[n - 1]))
    return 0;
  for (int i = 0; i < head; i++)
    if (!writeHexParameter(g[i])) return 0;
  return writeCodeEnd() && open(OPEN_NOTE_TEXT, NOTE_BYTE);
}

// Converts the function b (already read) with its parameters; a function
// that encloses text or further functions is opened on the stack, or, past
// WP3R_MAX_NESTING open functions, becomes a HEX code and the run ends with
// 12. 1, or 0 with the exit code.
int convertFunction(uint8_t b) {
  const Wp3rFunction &f = wp3rFunctions[b];
  if (f.rule == WP3R_HYPHEN) return writeOutputByte('-');
  if (b == WP_EXTENDED_CHARACTER) return extendedCharacter();
  if (b == NOTE_BYTE && openFunctions.depth < WP3R_MAX_NESTING) return noteRule();
  if (f.rule == WP3R_NO_ENTRY) return unknownFunction(b);
  if (nests(f.rule) && openFunctions.depth >= WP3R_MAX_NESTING) {
    moduleDroppedCharacters = 1;
    return writeHexCode(b);
  }
  if (f.rule == WP3R_HEADER) return headerRule();
  if (!writeCodeStart(f.code)) return 0;
  switch (f.rule) {
    case WP3R_DECIMAL:
    case WP3R_HEX:
    case WP3R_HALVED:
    case WP3R_SFL: return byteList(b, f.rule) && writeCodeEnd();
    case WP3R_LRT: return lrtRule() && writeCodeEnd();
    case WP3R_MERGE_NAME: return mergeNameRule() && writeCodeEnd();
    case WP3R_MERGE_TEXT: return open(OPEN_MERGE_TEXT, b);
    case WP3R_SCRIPT: return writeCodeEnd() && open(OPEN_SCRIPT_CHARACTER, b);
    case WP3R_FOOTNOTE: return footnoteRule();
    default:  // WP3R_SINGLE
      return writeCodeEnd();
  }
}

// The whole code of each single-byte function (ESC GS name RS).
uint8_t singleCodes[256][6];

void buildSingleCodes() {
  for (int b = 0; b < 256; b++) {
    const char *name = codeName(wp3rFunctions[b].code);
    const uint8_t code[6] = {CTL_ESC,
                             CTL_GS,
                             static_cast<uint8_t>(name[0]),
                             static_cast<uint8_t>(name[1]),
                             static_cast<uint8_t>(name[2]),
                             CTL_RS};
    for (int i = 0; i < 6; i++) singleCodes[b][i] = code[i];
  }
}

// A byte of the document that is no text: a single-byte function's code
// written at once, any other function converted.
inline int functionByte(uint8_t b) {
  if (wp3rFunctions[b].rule == WP3R_SINGLE) return writeOutputBytes(singleCodes[b], 6);
  return convertFunction(b);
}

// Ends the innermost open function (its closing byte has been read, or the
// input has ended): MG3, MG6, MG9 with US and RS; a run with EPS or EBS;
// footnote text with EFT; header text with HFX and its numbers.
int closeFunction() {
  OpenFunction f = *static_cast<OpenFunction *>(nestingTop(&openFunctions));
  nestingPop(&openFunctions);
  if (moduleExitCode != 0) return 0;
  switch (f.kind) {
    case OPEN_MERGE_TEXT: return writeOutputByte(CTL_US) && writeCodeEnd();
    case OPEN_SCRIPT_CHARACTER:
    case OPEN_SCRIPT_NEXT: return writeCode(f.b == 0xBC ? CODE_EPS : CODE_EBS);
    case OPEN_FOOTNOTE_TEXT:
    case OPEN_NOTE_TEXT: return writeCodeStart(CODE_EFT) && writeCodeEnd();
    default:  // OPEN_HEADER_TEXT
      return writeCodeStart(CODE_HFX) && headerTail() && writeCodeEnd();
  }
}

// One step of the innermost open function: reads its next byte and converts
// it, or ends the function.
int stepOpenFunction() {
  OpenFunction *f = static_cast<OpenFunction *>(nestingTop(&openFunctions));
  uint8_t c;
  if (!next(&c)) return closeFunction();
  switch (f->kind) {
    case OPEN_MERGE_TEXT: return c == f->b ? closeFunction() : textOrFunction(c);
    case OPEN_SCRIPT_CHARACTER:
      // Every character of a run carries the function byte in front.
      f->kind = OPEN_SCRIPT_NEXT;
      return textOrFunction(c);
    case OPEN_SCRIPT_NEXT:
      if (c == f->b) {
        f->kind = OPEN_SCRIPT_CHARACTER;
        return 1;
      }
      return pushBackInput(c) && closeFunction();
    case OPEN_FOOTNOTE_TEXT:
    case OPEN_HEADER_TEXT:
      if (c == (f->kind == OPEN_FOOTNOTE_TEXT ? FOOTNOTE_BYTE : HEADER_TEXT_END))
        return closeFunction();
      if (c == PAGE_NUMBER) return writeOutputByte('#');
      // 4.x marks the page number with its own byte: a code of its own, so
      // that a writer puts that byte back.
      if (c == PAGE_NUMBER_4X && f->kind == OPEN_HEADER_TEXT) return writeCode(CODE_PGN);
      return textOrFunction(c);
    case OPEN_NOTE_TEXT: return c == NOTE_BYTE ? closeFunction() : textOrFunction(c);
    default: return 0;
  }
}

// A document that begins FF "WPC" (WordPerfect 5.0 and later, and the
// Macintosh versions) has a layout of its own that this reader cannot read:
// refused with EXIT_LATER_VERSION, and said on standard error when the
// module runs from the shell. Any other beginning is put back. 1, or 0.
int refuseLaterVersion() {
  uint8_t head[sizeof LATER_VERSION];
  int n = 0;
  bool same = true;
  while (same && n < static_cast<int>(sizeof head) && !inputAtEnd() && readInputByte(&head[n])) {
    same = head[n] == LATER_VERSION[n];
    n++;
  }
  if (moduleExitCode != 0) return 0;
  if (same && n == static_cast<int>(sizeof head)) {
    if (!modStartedByZtmac()) modTellStandardError(WP3R_LATER_VERSION_TEXT);
    return moduleFail(EXIT_LATER_VERSION);
  }
  while (n > 0)
    if (!pushBackInput(head[--n])) return 0;
  return 1;
}

// The whole input: the opening codes, then text and functions to the end.
int convertAll() {
  if (!refuseLaterVersion() || !writeOpeningCodes()) return 0;
  for (;;) {
    int ok;
    if (openFunctions.depth > 0) {
      ok = stepOpenFunction();
    } else {
      copyTextRun();
      uint8_t b;
      if (!next(&b)) break;
      ok = isText(b) ? writeOutputByte(b) : functionByte(b);
    }
    if (!ok) return 0;
  }
  return moduleExitCode == 0;
}

}  // namespace

int wp3rConvert() {
  buildSingleCodes();
  inputEnded = false;
  nestingStart(&openFunctions, sizeof(OpenFunction));
  int ok = convertAll();
  nestingStop(&openFunctions);
  modMemoryGive(unknownGroup);
  unknownGroup = nullptr;
  return ok;
}
