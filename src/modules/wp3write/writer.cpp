#include "modules/wp3write/writer.h"

#include <cstddef>
#include <cstring>

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/exceptions.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/grouplength.h"
#include "modules/common/input.h"
#include "modules/common/nesting.h"
#include "modules/common/output.h"
#include "modules/common/wpcharset.h"
#include "modules/common/writerloop.h"
#include "modules/wp3write/codetable.h"
#include "modules/wp3write/namelookup.h"
#include "platform/modmemory.h"

namespace {

constexpr uint8_t BLANK = 0x20;
constexpr uint8_t HARD_RETURN = 0x0A;
constexpr uint8_t INDENTED_RETURN = 0x0D;  // a soft return inside an indent
constexpr uint8_t HARD_SPACE = 0xA0;
constexpr uint8_t SUPERSCRIPT = 0xBC;
constexpr uint8_t SUBSCRIPT = 0xBD;
constexpr uint8_t PAGE_NUMBER = 0x0E;  // "#" inside a header or footer
constexpr uint8_t MERGE_NAME_END = '^';
constexpr uint8_t FOOTNOTE_BYTE = 0xD2;
constexpr uint8_t NOTE_BYTE = 0xE2;      // a footnote or endnote of WordPerfect 4.x
constexpr int NOTE_HEAD_CAPACITY = 512;  // bytes of a 4.x note before its margins
constexpr uint8_t FOOTNOTE_GAP = 0xFF;   // after the second footnote number
constexpr uint8_t HEADER_GAP = 0xFF;     // twice after the first header number
constexpr uint8_t HEADER_TEXT_END = 0xFF;
constexpr uint8_t HEADER_BYTE = 0xD1;
constexpr uint8_t DC_MISSING = 0xFF;
constexpr int DC_COUNT = 22;
constexpr int DC_LIMITED = 11;  // index of the parameter kept at most 5
constexpr int DC_LIMIT = 5;
constexpr int PARAMETER_CAPACITY = 64;

// State of one run.
struct WriterState {
  bool indent;       // set by STM, cleared by ETM and HNL
  bool header;       // inside header or footer text: "#" is the page number
  bool discard;      // HFD seen: leave the next header or footer out
  bool dropped;      // a byte of the text could not be placed
  uint8_t lastText;  // the last character other than a blank the text loop wrote
  uint8_t note;      // the closing byte of the footnote open (0xD2, 0xE2), 0 when none
  uint64_t kept;     // the output up to here holds a function's bytes: never taken back
  // The header and the note open, innermost last ('H', 'N'): each closes
  // only as the innermost, and what is open at the end is closed there.
  uint8_t open[2];
  int openCount;
};

WriterState state;

inline bool isCodeText(uint8_t c) { return static_cast<uint8_t>(c - 0x20) < 0x60; }

// Reads one byte of a code: 1 (past the end of the input a blank), or 0 with
// the exit code once a read fails or went too far past the end.
inline int get(uint8_t *c) { return readInputByte(c) || moduleExitCode == 0; }

// The next byte must be the RS that ends the code.
int expectRs() {
  uint8_t c;
  if (!get(&c)) return 0;
  return c == CTL_RS ? 1 : moduleFail(EXIT_SYNTAX);
}

// A code's name shown in the document ("/PC"): a byte that is no text
// would open a function there and is shown as "?".
int showName(const uint8_t *name) {
  for (int i = 0; i < CODE_NAME_LENGTH; i++)
    if (!writeOutputByte(isCodeText(name[i]) ? name[i] : '?')) return 0;
  return 1;
}

// How the parameters of an unhandled code are passed over.
enum Shown { SHOW_NOTHING, SHOW_IN_DOCUMENT, SHOW_IN_LIST };

// Reads up to the RS of the current code, passing over nested codes whole
// (a nested WWW carries one raw byte); shows the bytes and a ">" for each
// nested code in the document or the exception list. 1, or 0 with the code.
int passParameters(Shown shown) {
  int depth = 0;
  for (;;) {
    uint8_t c;
    if (!get(&c)) return 0;
    int ok = 1;
    if (c == CTL_RS) {
      if (depth == 0) return 1;
      depth--;
    } else if (c == CTL_ESC) {
      uint8_t name[CODE_NAME_LENGTH];
      int number;
      if (!wp3wReadCodeName(name, &number) || (number == CODE_WWW && !get(&c))) return 0;
      if (depth == 0 && shown == SHOW_IN_DOCUMENT)
        ok = writeOutputByte('>');
      else if (depth == 0 && shown == SHOW_IN_LIST)
        ok = exceptionRecordNested();
      depth++;
    } else if (depth == 0 && shown == SHOW_IN_DOCUMENT) {
      // A byte that is no text would open a function in the document.
      uint8_t b = shownParameterByte(c);
      ok = writeOutputByte(isCodeText(b) ? b : '?');
    } else if (depth == 0 && shown == SHOW_IN_LIST) {
      ok = exceptionRecordByte(c);
    }
    if (!ok) return 0;
  }
}

// The parameters of one code, taken one by one up to its RS.
struct Parameters {
  bool ended;  // the RS has been read
};

// Reads the next parameter into text (up to PARAMETER_CAPACITY bytes kept);
// *present is false once the RS has ended the parameters. 1, or 0.
int nextParameter(Parameters *p, uint8_t *text, int *length, bool *present) {
  *length = 0;
  *present = false;
  if (p->ended) return 1;
  uint8_t ender;
  if (!readTextParameter(text, PARAMETER_CAPACITY, length, &ender)) return 0;
  p->ended = ender == CTL_RS;
  *present = ender == CTL_US || *length > 0;
  return 1;
}

// The next parameter as a decimal number (0 when missing), parsed as its
// bytes come, so that no run of digits is cut short.
int nextDecimal(Parameters *p, int *value, bool *present) {
  *value = 0;
  *present = false;
  if (p->ended) return 1;
  uint8_t ender;
  int length;
  if (!readDecimalParameterCounted(value, &length, &ender)) return 0;
  p->ended = ender == CTL_RS;
  *present = ender == CTL_US || length > 0;
  return 1;
}

// The next parameter as a hex byte (0 when missing; one digit is the low one).
int nextHex(Parameters *p, int *value, bool *present) {
  uint8_t text[PARAMETER_CAPACITY];
  int length;
  if (!nextParameter(p, text, &length, present)) return 0;
  if (length >= 2)
    *value = parseHexByte(text[0], text[1]);
  else
    *value = length == 1 ? hexDigitValue(text[0]) & 0xFF : 0;
  return 1;
}

// Passes over whatever parameters are left, up to the RS.
int finishParameters(Parameters *p) { return p->ended || passParameters(SHOW_NOTHING); }

inline int put(int value) { return writeOutputByte(static_cast<uint8_t>(value)); }

// A header and a note are functions of variable length, read up to their
// own byte again: inside them that byte must not stand anywhere else.
inline bool closesOpen(uint8_t b) {
  return (state.header && b == HEADER_BYTE) || (state.note != 0 && b == state.note);
}

// A parameter byte of a function: one that would end the header or note
// open around it early is written as 0.
inline int putValue(int value) {
  auto b = static_cast<uint8_t>(value);
  return put(closesOpen(b) ? 0 : b);
}

// 1 when none of the count bytes would end the header or note open early.
bool fitsOpen(const uint8_t *bytes, int count) {
  for (int i = 0; i < count; i++)
    if (closesOpen(bytes[i])) return false;
  return true;
}

// Twice value, in the eight bits a byte keeps (any number a file holds).
inline int doubled(int value) { return (value & 0xFF) << 1; }

// Decimal or hex parameters up to RS, each as a byte (STP and CEP doubled,
// SFL the second and the fourth doubled), then the closing byte. A function
// of fixed length gets exactly its parameter bytes: missing ones are 0,
// further ones are left out. In one of variable length a value equal to the
// closing byte would end it early and is left out.
int byteList(Wp3wRule rule, int closing) {
  Parameters p{};
  int wanted = wpFunctionLength(static_cast<uint8_t>(closing)) - 2;
  int written = 0;
  for (int index = 0;; index++) {
    int value;
    bool present;
    int ok = rule == WP3W_HEX ? nextHex(&p, &value, &present) : nextDecimal(&p, &value, &present);
    if (!ok) return 0;
    if (!present) break;
    if (rule == WP3W_DOUBLED || (rule == WP3W_SFL && (index == 1 || index == 3)))
      value = doubled(value);
    if (wanted >= 0 ? written >= wanted : (value & 0xFF) == closing) continue;
    if (!putValue(value)) return 0;
    written++;
  }
  for (; written < wanted; written++)
    if (!put(0)) return 0;
  return put(closing);
}

// SNL: the blanks before it are taken back; a hard return follows, or 0x0D
// inside an indented paragraph. wrote: the table byte 0x0A was written.
int softReturn(bool wrote) {
  uint8_t b;
  if (wrote && !takeBackOutputByte(&b)) return 0;
  while (outputPosition() > state.kept && takeBackOutputByte(&b)) {
    if (b != BLANK) {
      if (!writeOutputByte(b)) return 0;
      break;
    }
  }
  if (moduleExitCode != 0) return 0;
  return put(state.indent ? INDENTED_RETURN : HARD_RETURN) && expectRs();
}

int leftOutByte(uint8_t c);

int unplacedHex(uint8_t byte);

// The merge name being written: its bytes, so that a function byte in it
// is written only with the whole function.
constexpr int MERGE_NAME_CAPACITY = 4096;
uint8_t mergeNameBytes[MERGE_NAME_CAPACITY];

// Writes the n bytes of a merge name: a function byte (0xC0-0xFF) only as
// part of a whole function among them, as hexFunction keeps it; one that is
// not whole is left out as an unplaced function byte.
int writeMergeName(int n) {
  const uint8_t *m = mergeNameBytes;
  for (int i = 0; i < n; i++) {
    uint8_t b = m[i];
    int end = i;  // the last byte of the function b opens
    if (b >= WP_FUNCTION_FIRST && b != 0xFF) {
      int length = wpFunctionLength(b);
      if (length > 0)
        end = i + length - 1 < n && m[i + length - 1] == b ? i + length - 1 : -1;
      else
        for (end = i + 1; end < n && m[end] != b; end++) {
        }
      if (end >= n) end = -1;
    } else if (b == 0xFF) {
      end = -1;
    }
    if (end >= 0 && !fitsOpen(m + i, end - i + 1)) end = -1;
    if (end < 0) {
      if (!unplacedHex(b)) return 0;
      continue;
    }
    if (!writeOutputBytes(m + i, end - i + 1)) return 0;
    i = end;
  }
  return 1;
}

// MG0: the text of the parameters without the US separators, then "^". A
// "^" would end the name early: it is left out, and the run ends with 12. A
// name longer than the buffer is written a buffer at a time.
int mergeName() {
  int n = 0;
  for (;;) {
    uint8_t c;
    if (!get(&c)) return 0;
    if (c == CTL_RS) return writeMergeName(n) && writeOutputByte(MERGE_NAME_END);
    if (c == CTL_US) continue;
    if (c == MERGE_NAME_END) {
      if (!leftOutByte(c)) return 0;
      continue;
    }
    if (n == MERGE_NAME_CAPACITY) {
      if (!writeMergeName(n)) return 0;
      n = 0;
    }
    mergeNameBytes[n++] = c;
  }
}

int handleCode(const uint8_t *nameRead, int numberRead, int *opened);
int unhandledCode(const uint8_t *name, int number);

// The closing bytes of the merge texts open now, innermost last.
NestingStack mergeStack;

// MG3, MG6, MG9 after their byte: characters and nested codes up to US, then
// the byte again, then the rest of the code. Merge texts nested in it are
// kept on mergeStack, not on the call stack; a code nested deeper than
// WP3W_MAX_NESTING is passed over whole and the run ends with 12.
int mergeText(int byte) {
  uint8_t closing = static_cast<uint8_t>(byte);
  if (!nestingPush(&mergeStack, &closing)) return 0;
  while (mergeStack.depth > 0) {
    uint8_t c;
    if (!get(&c)) return 0;
    int ok;
    if (c == CTL_US) {
      ok = put(*static_cast<uint8_t *>(nestingTop(&mergeStack))) && passParameters(SHOW_NOTHING);
      nestingPop(&mergeStack);
    } else if (isCodeText(c)) {
      ok = writeOutputByte(c);
    } else if (mergeStack.depth >= WP3W_MAX_NESTING) {
      uint8_t name[CODE_NAME_LENGTH];
      int number;
      state.dropped = true;
      ok = wp3wReadCodeName(name, &number) && passParameters(SHOW_NOTHING);
    } else {
      int opened = -1;
      ok = handleCode(nullptr, 0, &opened);
      if (ok && opened >= 0) {
        closing = static_cast<uint8_t>(opened);
        ok = nestingPush(&mergeStack, &closing);
      }
    }
    if (!ok) return 0;
  }
  return 1;
}

// SPS, SBS after their RS: every byte up to the next ESC, each after 0xBC
// (0xBD). The ESC is read; the code it starts is the caller's.
int scriptRun(int number) {
  if (!expectRs()) return 0;
  uint8_t prefix = number == CODE_SPS ? SUPERSCRIPT : SUBSCRIPT;
  for (;;) {
    uint8_t c;
    if (!get(&c)) return 0;
    if (c == CTL_ESC) return 1;
    if (!isCodeText(c)) {
      if (!leftOutByte(c)) return 0;
    } else if (!writeOutputByte(prefix) || !writeOutputByte(c)) {
      return 0;
    }
  }
}

// A byte of a footnote's numbers: a value the function would read as its
// end (or as the gap before the margins) is written as 0.
inline int noteValue(int value, uint8_t closing) {
  uint8_t b = static_cast<uint8_t>(value);
  return putValue(b == closing || b == FOOTNOTE_GAP ? 0 : b);
}

// FTN: 0xD2, four numbers as bytes with 0xFF after the second, then the RS.
// With further hex bytes it is a footnote or endnote of WordPerfect 4.x:
// 0xE2, those bytes, 0xFF and the third and fourth numbers (the margins).
// The note's closing byte is kept for its EFT. A note inside a note has no
// place in the document: it is passed over as an unhandled code.
int footnote(const uint8_t *name) {
  if (state.note != 0) return unhandledCode(name, CODE_FTN);
  Parameters p{};
  int numbers[4];
  for (int &n : numbers) {
    bool present;
    if (!nextDecimal(&p, &n, &present)) return 0;
  }
  uint8_t head[NOTE_HEAD_CAPACITY];
  int count = 0;
  for (;;) {
    int value;
    bool present;
    if (!nextHex(&p, &value, &present)) return 0;
    if (!present) break;
    if (count < NOTE_HEAD_CAPACITY && value != FOOTNOTE_GAP && value != NOTE_BYTE &&
        !closesOpen(static_cast<uint8_t>(value)))
      head[count++] = static_cast<uint8_t>(value);
  }
  uint8_t closing = count > 0 ? NOTE_BYTE : FOOTNOTE_BYTE;
  if (!put(closing)) return 0;
  if (count > 0) {
    if (!writeOutputBytes(head, count)) return 0;
  } else if (!noteValue(numbers[0], closing) || !noteValue(numbers[1], closing)) {
    return 0;
  }
  if (!put(FOOTNOTE_GAP) || !noteValue(numbers[2], closing) || !noteValue(numbers[3], closing))
    return 0;
  state.note = closing;
  state.open[state.openCount++] = 'N';
  state.kept = outputPosition();  // a margin of 32 is no blank of the text
  return 1;
}

// EFT: the closing byte of the note open; nothing when none is.
int noteEnd() {
  if (state.note == 0 || state.open[state.openCount - 1] != 'N')
    return passParameters(SHOW_NOTHING);
  uint8_t closing = state.note;
  state.note = 0;
  state.openCount--;
  return put(closing) && passParameters(SHOW_NOTHING);
}

// UCS: a character by its Unicode value, written as WordPerfect 4.x's
// extended character (0xE1, the character, 0xE1) where its set has one;
// otherwise left out: shown ("/PC") or listed ("/PE", "/P=") as an
// unhandled code, and the run ends with 12.
int character(const uint8_t *name) {
  uint8_t text[PARAMETER_CAPACITY];
  int length;
  uint8_t ender;
  if (!readTextParameter(text, PARAMETER_CAPACITY, &length, &ender)) return 0;
  Parameters p{ender == CTL_RS};
  uint8_t c;
  int value = parseDecimal(text, length);
  if (length > 0 && value >= 0 && wpExtendedFromUnicode(static_cast<uint32_t>(value), &c) &&
      !closesOpen(c))
    return put(WP_EXTENDED_CHARACTER) && put(c) && put(WP_EXTENDED_CHARACTER) &&
           finishParameters(&p);
  state.dropped = true;
  if (moduleOptions & OPTION_CODES_AS_TEXT) {
    if (!writeOutputByte('<') || !showName(name)) return 0;
    for (int i = 0; i < length; i++)
      if (!writeOutputByte(isCodeText(text[i]) ? text[i] : '?')) return 0;
    return (ender == CTL_RS || writeOutputByte('|')) &&
           (p.ended || passParameters(SHOW_IN_DOCUMENT)) && writeOutputByte('>') &&
           writeOutputByte(BLANK);
  }
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen()) {
    if (!exceptionRecordStart(outputPosition(), name)) return 0;
    for (int i = 0; i < length; i++)
      if (!exceptionRecordByte(text[i])) return 0;
    return (ender == CTL_RS || exceptionRecordByte(CTL_US)) &&
           (p.ended || passParameters(SHOW_IN_LIST)) && exceptionRecordEnd();
  }
  return finishParameters(&p);
}

// LRT after 0xE0: two numbers as bytes, 0xE0 again, the rest skipped.
int leftRightTemporary(int byte) {
  Parameters p{};
  for (int i = 0; i < 2; i++) {
    int value;
    bool present;
    if (!nextDecimal(&p, &value, &present) || !putValue(value)) return 0;
  }
  return put(byte) && finishParameters(&p);
}

// DC after 0xDD: 22 numbers as bytes, the twelfth at most 5; parameters the
// code lacks are written as 0xFF. Then 0xDD and the rest skipped.
int documentCode(int byte) {
  Parameters p{};
  for (int i = 0; i < DC_COUNT; i++) {
    int value;
    bool present;
    if (!nextDecimal(&p, &value, &present)) return 0;
    uint8_t b = present ? static_cast<uint8_t>(value) : DC_MISSING;
    if (present && i == DC_LIMITED && b > DC_LIMIT) b = DC_LIMIT;
    if (!putValue(b)) return 0;
  }
  return put(byte) && finishParameters(&p);
}

// WWW: one raw byte passed unchanged. A byte 0xC0-0xFF would open a
// function (or stand as none) and spoil the document after it: it is left
// out, and the run ends with 12.
int rawByte() {
  uint8_t c;
  if (!get(&c)) return 0;
  if (c >= WP_FUNCTION_FIRST) return leftOutByte(c) && expectRs();
  return writeOutputByte(c) && expectRs();
}

// A byte among a header's numbers: 0xD1 would end the function early and
// is written as 0.
inline int headerValue(int value) {
  uint8_t b = static_cast<uint8_t>(value);
  return putValue(b == HEADER_BYTE ? 0 : b);
}

// HF1, HF2: 0xD1, the definition byte, the first number doubled, 0xFF 0xFF,
// two more numbers; the reader's extra numbers are skipped. After HFD the
// empty header or footer is left out: the code and the HFX after it. A
// header inside a header has no place: it is passed over as unhandled.
int headerStart(const uint8_t *name, int number) {
  if (state.discard) {
    state.discard = false;
    if (!passParameters(SHOW_NOTHING)) return 0;
    for (;;) {
      uint8_t c;
      if (!get(&c)) return 0;
      if (c == CTL_RS) return 1;
    }
  }
  if (state.header) return unhandledCode(name, number);
  state.header = true;
  state.open[state.openCount++] = 'H';
  Parameters p{};
  int value;
  bool present;
  if (!put(HEADER_BYTE) || !nextHex(&p, &value, &present) || !headerValue(value)) return 0;
  if (!nextDecimal(&p, &value, &present) || !headerValue(doubled(value))) return 0;
  if (!put(HEADER_GAP) || !put(HEADER_GAP)) return 0;
  for (int i = 0; i < 2; i++)
    if (!nextDecimal(&p, &value, &present) || !headerValue(value)) return 0;
  state.kept = outputPosition();  // a margin of 32 is no blank of the text
  return finishParameters(&p);
}

// The end of header text: 0xFF, the number doubled, the definition byte and
// 0xD1.
int closeHeader(int lines, int definition) {
  state.header = false;
  state.openCount--;
  return put(HEADER_TEXT_END) && headerValue(doubled(lines)) && headerValue(definition) &&
         put(HEADER_BYTE);
}

// HFX: ends the header text open (nothing when none is, or a note opened in
// it is still open). Any further numbers the reader carried are skipped.
int headerEnd() {
  if (!state.header || state.open[state.openCount - 1] != 'H') return passParameters(SHOW_NOTHING);
  Parameters p{};
  int lines, definition;
  bool present;
  if (!nextDecimal(&p, &lines, &present) || !nextHex(&p, &definition, &present)) return 0;
  return closeHeader(lines, definition) && finishParameters(&p);
}

// At the end of the input: the note and header still open are closed,
// innermost first, so that no function stays open.
int closeOpenFunctions() {
  while (state.openCount > 0) {
    if (state.open[state.openCount - 1] == 'H') {
      if (!closeHeader(0, 0)) return 0;
    } else {
      state.openCount--;
      if (!put(state.note)) return 0;
      state.note = 0;
    }
  }
  return 1;
}

// A HEX code's byte that cannot be placed: shown ("/PC") or listed ("/PE",
// "/P=") as any unhandled code is, else dropped.
int unplacedHex(uint8_t byte) {
  static const uint8_t NAME[CODE_NAME_LENGTH] = {'H', 'E', 'X'};
  static const char DIGITS[] = "0123456789ABCDEF";
  uint8_t digits[2] = {static_cast<uint8_t>(DIGITS[byte >> 4]),
                       static_cast<uint8_t>(DIGITS[byte & 15])};
  if (moduleOptions & OPTION_CODES_AS_TEXT) {
    return writeOutputByte('<') && writeOutputBytes(NAME, CODE_NAME_LENGTH) &&
           writeOutputBytes(digits, 2) && writeOutputByte('>') && writeOutputByte(BLANK);
  }
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen()) {
    return exceptionRecordStart(outputPosition(), NAME) && exceptionRecordByte(digits[0]) &&
           exceptionRecordByte(digits[1]) && exceptionRecordEnd();
  }
  return 1;
}

// A byte of the text that cannot be placed: left out, and the run ends with
// 12; shown ("/PC") or listed ("/PE", "/P=") as the HEX code that carries it.
int leftOutByte(uint8_t c) {
  state.dropped = true;
  return unplacedHex(c);
}

// The rest of a HEX code after its name: the bytes its digits carry, two
// digits each (a last digit alone is a low digit; no digits give the byte
// 0), at most capacity of them kept, then the RS (anything after a US is
// passed over). *count gets the bytes kept. 1, or 0 with the exit code.
int readHexBytes(uint8_t *bytes, int capacity, int *count) {
  int n = 0, digits = 0;
  uint8_t high = 0;
  for (;;) {
    uint8_t c;
    if (!get(&c)) return 0;
    if (c == CTL_RS) break;
    if (c == CTL_US) {
      if (!passParameters(SHOW_NOTHING)) return 0;
      break;
    }
    if (digits++ % 2 == 0)
      high = c;
    else if (n < capacity)
      bytes[n++] = parseHexByte(high, c);
  }
  if ((digits % 2 == 1 || digits == 0) && n < capacity)
    bytes[n++] = digits == 0 ? 0 : static_cast<uint8_t>(hexDigitValue(high) & 0xFF);
  *count = n;
  return 1;
}

// Puts a HEX code for the count bytes back into the input, to be read next.
int unreadHexBytes(const uint8_t *bytes, int count) {
  static const char DIGITS[] = "0123456789ABCDEF";
  if (!pushBackInput(CTL_RS)) return 0;
  for (int i = count - 1; i >= 0; i--)
    if (!pushBackInput(static_cast<uint8_t>(DIGITS[bytes[i] & 15])) ||
        !pushBackInput(static_cast<uint8_t>(DIGITS[bytes[i] >> 4])))
      return 0;
  const uint8_t head[] = {CTL_ESC, CTL_GS, 'H', 'E', 'X'};
  for (int i = static_cast<int>(sizeof head) - 1; i >= 0; i--)
    if (!pushBackInput(head[i])) return 0;
  return 1;
}

inline int unreadHexCode(uint8_t byte) { return unreadHexBytes(&byte, 1); }

// A HEX code of more bytes than one, read by nextHexCode.
uint8_t *hexMore = nullptr;

// Reads the next item when it is a HEX code of one byte: 1 with its byte, 0
// when the next item is something else (left to be read) or the input has
// ended, -1 on a failure.
int nextHexCode(uint8_t *byte) {
  uint8_t c;
  if (inputAtEnd()) return moduleExitCode == 0 ? 0 : -1;
  if (!get(&c)) return -1;
  if (c != CTL_ESC) return pushBackInput(c) ? 0 : -1;
  uint8_t name[CODE_NAME_LENGTH];
  int number;
  if (!wp3wReadCodeName(name, &number)) return -1;
  if (number == CODE_HEX) {
    int n;
    if (!readHexBytes(hexMore, WP_UNKNOWN_GROUP_MAX + 1, &n)) return -1;
    if (n == 1) {
      *byte = hexMore[0];
      return 1;
    }
    return unreadHexBytes(hexMore, n) ? 0 : -1;
  }
  const uint8_t head[] = {CTL_ESC, CTL_GS, name[0], name[1], name[2]};
  for (int i = static_cast<int>(sizeof head) - 1; i >= 0; i--)
    if (!pushBackInput(head[i])) return -1;
  return 0;
}

// The bytes of the function a HEX code opens, the function byte first.
constexpr int HEX_GROUP_CAPACITY = WP_UNKNOWN_GROUP_MAX + 1;
uint8_t *hexGroup = nullptr;

// How many of the n bytes of hexGroup form the function its first byte b
// opens: a function of fixed length at the length the format gives it, when
// its closing byte stands there; one of variable length at the next b. 0
// while more bytes are needed (more: further ones may come), -1 when they
// form none (a function the reader carried at another length among them).
int groupEndIn(int n, bool more);

int groupEnd(int n, bool more) {
  int end = groupEndIn(n, more);
  // Whole, but holding the byte that ends the header or note around it.
  return end > 0 && !fitsOpen(hexGroup, end) ? -1 : end;
}

int groupEndIn(int n, bool more) {
  uint8_t b = hexGroup[0];
  int length = wpFunctionLength(b);
  if (length > 0 && n < length && more) return 0;
  if (length > 0 && n >= length && hexGroup[length - 1] == b) return length;
  // A function of fixed length is whole only at its length: written at
  // another one, it would spoil the document after it.
  if (length > 0) return -1;
  for (int i = 1; i < n; i++)
    if (hexGroup[i] == b) return i + 1;
  return more && n < HEX_GROUP_CAPACITY ? 0 : -1;
}

// HEX: a function without a code. One code may carry a whole function (the
// reader's form), or its function byte alone: a byte below 0xC0 (a
// single-byte function, or text) is written back; a function byte 0xC0-0xFE
// comes with the
// HEX codes of its parameters and its closing byte. The whole function is
// written back exactly as it came; a function byte whose function is not
// whole is left out, for a part of a function would spoil the document
// after it. 0xFF alone is no function and is left out.
int hexFunction() {
  if (hexGroup == nullptr &&
      (hexGroup = static_cast<uint8_t *>(modMemoryTake(HEX_GROUP_CAPACITY))) == nullptr)
    return moduleFail(EXIT_MEMORY);
  if (hexMore == nullptr &&
      (hexMore = static_cast<uint8_t *>(modMemoryTake(HEX_GROUP_CAPACITY))) == nullptr)
    return moduleFail(EXIT_MEMORY);
  int n;
  if (!readHexBytes(hexGroup, HEX_GROUP_CAPACITY, &n)) return 0;
  uint8_t b = hexGroup[0];
  if (n > 1) {
    // A whole function in one code, as the reader carries one; anything
    // else is taken byte by byte, as HEX codes of one byte each.
    if (b >= WP_FUNCTION_FIRST && b != 0xFF && groupEnd(n, false) == n)
      return writeOutputBytes(hexGroup, n);
    for (int i = n - 1; i >= 0; i--)
      if (!unreadHexCode(hexGroup[i])) return 0;
    return 1;
  }
  if (b < WP_FUNCTION_FIRST) return put(b);  // no function to find: the byte as it came
  if (b == 0xFF) return unplacedHex(b);
  n = 1;
  int end;
  for (;;) {
    int got = n < HEX_GROUP_CAPACITY ? nextHexCode(&hexGroup[n]) : 0;
    if (got < 0) return 0;
    n += got;
    end = groupEnd(n, got > 0);
    if (end != 0) break;
  }
  // The HEX codes read beyond the function (all after b when there is
  // none) are read again, as the reader read their bytes again.
  for (int i = n - 1; i >= (end < 0 ? 1 : end); i--)
    if (!unreadHexCode(hexGroup[i])) return 0;
  return end < 0 ? unplacedHex(b) : writeOutputBytes(hexGroup, end);
}

// A code without a table entry: dropped when it is on the skip list, else
// shown in the document ("/PC") or the exception list ("/PE", "/P="), else
// dropped.
int unhandledCode(const uint8_t *name, int number) {
  if (number > 0 && wp3wSkipped[number]) return passParameters(SHOW_NOTHING);
  if (moduleOptions & OPTION_CODES_AS_TEXT) {
    return writeOutputByte('<') && showName(name) && passParameters(SHOW_IN_DOCUMENT) &&
           writeOutputByte('>') && writeOutputByte(BLANK);
  }
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen()) {
    return exceptionRecordStart(outputPosition(), name) && passParameters(SHOW_IN_LIST) &&
           exceptionRecordEnd();
  }
  return passParameters(SHOW_NOTHING);
}

// The rules of the handled codes, each called once the code's table byte
// (if any) has been written; wrote says whether it was.
using RuleRoutine = int (*)(const Wp3wCode &code, const uint8_t *name, int number, bool wrote);

int decimalRule(const Wp3wCode &code, const uint8_t *, int number, bool) {
  if (number == CODE_STM)
    state.indent = true;
  else if (number == CODE_ETM)
    state.indent = false;
  return byteList(code.rule, code.byte);
}

int byteListRule(const Wp3wCode &code, const uint8_t *, int, bool) {
  return byteList(code.rule, code.byte);
}

int hardReturnRule(const Wp3wCode &, const uint8_t *, int, bool) {
  state.indent = false;
  return expectRs();
}

int softReturnRule(const Wp3wCode &, const uint8_t *, int, bool wrote) { return softReturn(wrote); }

int spaceRule(const Wp3wCode &, const uint8_t *, int, bool) {
  return put(state.lastText == '.' ? HARD_SPACE : BLANK) && expectRs();
}

int mergeNameRule(const Wp3wCode &, const uint8_t *, int, bool) { return mergeName(); }
int mergeTextRule(const Wp3wCode &code, const uint8_t *, int, bool) { return mergeText(code.byte); }
int footnoteRule(const Wp3wCode &, const uint8_t *name, int, bool) { return footnote(name); }
int noteEndRule(const Wp3wCode &, const uint8_t *, int, bool) { return noteEnd(); }
int characterRule(const Wp3wCode &, const uint8_t *name, int, bool) { return character(name); }

int lrtRule(const Wp3wCode &code, const uint8_t *, int, bool) {
  return leftRightTemporary(code.byte);
}

int dcRule(const Wp3wCode &code, const uint8_t *, int, bool) { return documentCode(code.byte); }
int rawRule(const Wp3wCode &, const uint8_t *, int, bool) { return rawByte(); }

int headerRule(const Wp3wCode &, const uint8_t *name, int number, bool) {
  return headerStart(name, number);
}

int headerEndRule(const Wp3wCode &, const uint8_t *, int, bool) { return headerEnd(); }

int headerEmptyRule(const Wp3wCode &, const uint8_t *, int, bool) {
  state.discard = true;
  return expectRs();
}

int hexByteRule(const Wp3wCode &, const uint8_t *, int, bool) { return hexFunction(); }

int byteAloneRule(const Wp3wCode &, const uint8_t *, int, bool) {
  return passParameters(SHOW_NOTHING);
}

// Indexed by Wp3wRule; the unhandled codes and the super- and subscript runs
// are taken by handleCode before it comes here.
constexpr RuleRoutine RULES[] = {
    nullptr,          // WP3W_UNHANDLED
    byteAloneRule,    // WP3W_BYTE_ALONE
    decimalRule,      // WP3W_DECIMAL
    byteListRule,     // WP3W_HEX
    hardReturnRule,   // WP3W_HNL
    softReturnRule,   // WP3W_SNL
    spaceRule,        // WP3W_SPACE
    nullptr,          // WP3W_SCRIPT
    mergeNameRule,    // WP3W_MERGE_NAME
    mergeTextRule,    // WP3W_MERGE_TEXT
    footnoteRule,     // WP3W_FOOTNOTE
    lrtRule,          // WP3W_LRT
    byteListRule,     // WP3W_SFL
    byteListRule,     // WP3W_DOUBLED
    dcRule,           // WP3W_DC
    rawRule,          // WP3W_RAW
    headerRule,       // WP3W_HEADER
    headerEndRule,    // WP3W_HEADER_END
    headerEmptyRule,  // WP3W_HEADER_EMPTY
    hexByteRule,      // WP3W_HEX_BYTE
    characterRule,    // WP3W_CHARACTER
    noteEndRule,      // WP3W_NOTE_END
};

static_assert(sizeof RULES / sizeof RULES[0] == WP3W_NOTE_END + 1, "a routine for every rule");

// Handles one code whose ESC has been read; nameRead, when not null, holds
// its name (GS and name read already, numberRead its number). A super- or
// subscript run goes on with the code that ends it. Inside merge text
// (opened not null) a merge text code only writes its byte and leaves it in
// *opened for the caller's stack; elsewhere *opened is untouched. 1, or 0
// with the code.
int handleCode(const uint8_t *nameRead, int numberRead, int *opened) {
  uint8_t name[CODE_NAME_LENGTH];
  int number = numberRead;
  if (nameRead != nullptr)
    std::memcpy(name, nameRead, CODE_NAME_LENGTH);
  else if (!wp3wReadCodeName(name, &number))
    return 0;
  for (;;) {
    const Wp3wCode &code = wp3wCodes[number > 0 ? number : 0];
    if (code.rule == WP3W_UNHANDLED) return unhandledCode(name, number);
    // HFD leaves out only the header or footer it announces: a code between
    // them keeps its byte, which its parameters need.
    bool wrote = code.byte != WP3W_NO_BYTE;
    if (wrote && !put(code.byte)) return 0;
    if (code.rule == WP3W_MERGE_TEXT && opened != nullptr) {
      *opened = code.byte;
      return 1;
    }
    if (code.rule != WP3W_SCRIPT) return RULES[code.rule](code, name, number, wrote);
    if (!scriptRun(number) || !wp3wReadCodeName(name, &number)) return 0;
  }
}

// The first code of the file: DID is read and dropped, anything else is put
// back to be read again. 1, or 0 with EXIT_READ (or EXIT_SYNTAX, EXIT_MEMORY).
int readFirstCode() {
  uint8_t head[2 + CODE_NAME_LENGTH];
  int got = 0;
  if (!readInputByte(&head[0])) return moduleExitCode == 0;  // an empty file
  got = 1;
  if (head[0] == CTL_ESC) {
    while (got < 2 + CODE_NAME_LENGTH && readInputByte(&head[got])) got++;
    if (got < 2 + CODE_NAME_LENGTH) return moduleFail(EXIT_READ);
    if (head[1] == CTL_GS && wp3wCodeNumber(head + 2) == CODE_DID) {
      // Its number (a few digits and US) says which module wrote the
      // file; nothing here depends on it.
      uint8_t c;
      do {
        if (!readInputByte(&c)) return moduleFail(EXIT_READ);
      } while (c != CTL_US && c != CTL_RS);
      if (c == CTL_US && !readInputByte(&c)) return moduleFail(EXIT_READ);
      return c == CTL_RS ? 1 : moduleFail(EXIT_SYNTAX);
    }
  }
  while (got > 0)
    if (!pushBackInput(head[--got])) return 0;
  return 1;
}

// Copies characters straight from the input buffer into the output buffer
// as far as both reach, outside header text: bytes 0x21-0x7F, and a blank
// with the character after it.
void copyTextRun() {
  if (state.header) return;
  const uint8_t *in = inputNext;
  const uint8_t *end = inputLimit;
  uint8_t *out = outputNext;
  uint8_t *outEnd = outputLimit;
  uint8_t last = state.lastText;
  while (in < end && out < outEnd) {
    uint8_t c = *in;
    if (static_cast<uint8_t>(c - 0x21) < 0x5F) {
      *out++ = c;
      last = c;
      in++;
    } else if (c == BLANK && end - in >= 2 && isCodeText(in[1]) && outEnd - out >= 2) {
      out[0] = BLANK;
      out[1] = in[1];
      if (in[1] != BLANK) last = in[1];
      out += 2;
      in += 2;
    } else {
      break;
    }
  }
  state.lastText = last;
  inputNext = in;
  outputNext = out;
}

// A character of the text (also the byte after a blank): "#" is the page
// number inside a header or footer.
inline int textCharacter(uint8_t c) {
  if (state.header && c == '#') c = PAGE_NUMBER;
  if (c != BLANK) state.lastText = c;
  return writeOutputByte(c);
}

// A blank of the text and what follows it: a blank right before a line end
// is dropped. Returns 1, or 0 with the exit code.
int blankAndNext() {
  uint8_t c;
  if (!readInputByte(&c)) return moduleExitCode == 0 && writeOutputByte(BLANK);
  // A byte that is no text is dropped after a blank as anywhere else:
  // passed on, it would open a function that swallows the text after it.
  if (c != CTL_ESC && !isCodeText(c)) return writeOutputByte(BLANK) && leftOutByte(c);
  if (c != CTL_ESC) return writeOutputByte(BLANK) && textCharacter(c);
  uint8_t name[CODE_NAME_LENGTH];
  int number;
  if (!wp3wReadCodeName(name, &number)) return 0;
  if (number != CODE_SNL && number != CODE_HNL && !writeOutputByte(BLANK)) return 0;
  return handleCode(name, number, nullptr);
}

// A byte 20h or above standing as text: a character, a blank with what
// follows it, or a byte WordPerfect would read as a function (dropped).
int textByte(uint8_t c) {
  if (c == BLANK) return blankAndNext();
  return c < 0x80 ? textCharacter(c) : leftOutByte(c);
}

// Every code goes to handleCode, which looks up its rule in wp3wCodes.
int codeRoutine(const uint8_t *name, int number) { return handleCode(name, number, nullptr); }

constexpr WriterTable TABLE = {copyTextRun, textByte, leftOutByte, writerCodes(codeRoutine)};

// The whole input: the first code, then text and codes to the end.
int convertAll() {
  if (!readFirstCode() || !runWriterLoop<TABLE>()) return 0;
  if (!closeOpenFunctions()) return 0;
  if (state.dropped) moduleDroppedCharacters = 1;
  return 1;
}

}  // namespace

int wp3wConvert() {
  state = WriterState{};
  nestingStop(&mergeStack);
  nestingStart(&mergeStack, 1);
  int ok = convertAll();
  nestingStop(&mergeStack);
  modMemoryGive(hexGroup);
  modMemoryGive(hexMore);
  hexGroup = hexMore = nullptr;
  return ok;
}
