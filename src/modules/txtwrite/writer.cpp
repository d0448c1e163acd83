#include "modules/txtwrite/writer.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "modules/common/codes.h"
#include "modules/common/codescan.h"
#include "modules/common/exceptions.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/input.h"
#include "modules/common/output.h"
#include "modules/common/utf8.h"
#include "platform/codepage.h"
#include "platform/modmemory.h"

namespace {

constexpr uint8_t BLANK = 0x20;
constexpr uint8_t TAB = 0x09;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t FF = 0x0C;
constexpr uint8_t HYPHEN = '-';
constexpr uint8_t CRLF[2] = {0x0D, 0x0A};
constexpr long NOTES_START = 4096;

// What the writer makes of each code.
enum TextAction : uint8_t {
  TEXT_UNHANDLED = 0,  // dropped; shown with "/PC", listed with "/PE"
  TEXT_QUIET,          // nothing to write, nothing lost
  TEXT_TAB,
  TEXT_LINE_END,
  TEXT_SOFT_BLANK,    // a soft return: one blank between words
  TEXT_PAGE,          // a form feed
  TEXT_BLANK,         // a hard space
  TEXT_HYPHEN,        // a hard hyphen
  TEXT_CHARACTER,     // UCS: a character by its Unicode value
  TEXT_RAW,           // WWW: one byte passed unchanged
  TEXT_HEADER,        // HF1, HF2
  TEXT_HEADER_END,    // HFX
  TEXT_HEADER_EMPTY,  // HFD
  TEXT_FOOTNOTE,      // FTN
  TEXT_FOOTNOTE_END,  // EFT
  TEXT_PAGE_NUMBER,   // PGN: "#", as in header text
};

struct CodeAction {
  int number;
  TextAction action;
};

// The codes plain text expresses; every other code is unhandled.
constexpr CodeAction HANDLED[] = {
    {CODE_DID, TEXT_QUIET},        {CODE_TAB, TEXT_TAB},          {CODE_HNL, TEXT_LINE_END},
    {CODE_ELP, TEXT_LINE_END},     {CODE_ETL, TEXT_LINE_END},     {CODE_ETP, TEXT_LINE_END},
    {CODE_SNL, TEXT_SOFT_BLANK},   {CODE_SNP, TEXT_SOFT_BLANK},   {CODE_HNP, TEXT_PAGE},
    {CODE_HSP, TEXT_BLANK},        {CODE_NBR, TEXT_BLANK},        {CODE_HHC, TEXT_HYPHEN},
    {CODE_HHL, TEXT_HYPHEN},       {CODE_HHP, TEXT_HYPHEN},       {CODE_SHC, TEXT_QUIET},
    {CODE_SHL, TEXT_QUIET},        {CODE_SHP, TEXT_QUIET},        {CODE_UCS, TEXT_CHARACTER},
    {CODE_WWW, TEXT_RAW},          {CODE_HF1, TEXT_HEADER},       {CODE_HF2, TEXT_HEADER},
    {CODE_HFX, TEXT_HEADER_END},   {CODE_HFD, TEXT_HEADER_EMPTY}, {CODE_FTN, TEXT_FOOTNOTE},
    {CODE_EFT, TEXT_FOOTNOTE_END}, {CODE_PGN, TEXT_PAGE_NUMBER},
};

constexpr std::array<TextAction, CODE_COUNT + 1> makeActions() {
  std::array<TextAction, CODE_COUNT + 1> a{};
  for (const CodeAction &c : HANDLED) a[c.number] = c.action;
  return a;
}

constexpr std::array<TextAction, CODE_COUNT + 1> ACTIONS = makeActions();

enum HeaderState {
  HEADER_NONE,     // body text
  HEADER_OPEN,     // header or footer text starts: it goes on a line of its own
  HEADER_TEXT,     // header or footer text has been written
  HEADER_DISCARD,  // an empty header or footer: nothing of it is written
};

// Where text goes and what was written last there.
struct Sink {
  bool atLineStart;
  uint8_t last;
};

struct WriterState {
  bool utf8;  // "/U8": UTF-8 with LF line ends, else code page 437 with CR LF
  const uint8_t *lineEnd;
  int lineEndLength;
  Sink sink;
  Sink bodySink;  // the body's while a footnote is collected
  bool inNote;
  int notes;  // footnotes so far
  HeaderState header;
  bool discardNext;
  bool dropped;
};

WriterState state;

// The footnotes' text, collected for the end of the document.
uint8_t *noteBytes = nullptr;
long noteLength = 0;
long noteCapacity = 0;

ScannedCode code;

void freeNotes() {
  modMemoryGive(noteBytes);
  noteBytes = nullptr;
  noteLength = noteCapacity = 0;
}

int appendNote(const uint8_t *bytes, int count) {
  if (noteLength + count > noteCapacity) {
    long grown = noteCapacity == 0 ? NOTES_START : noteCapacity * 2;
    while (grown < noteLength + count) grown *= 2;
    auto *bigger = static_cast<uint8_t *>(modMemoryTake(grown));
    if (bigger == nullptr) return moduleFail(EXIT_MEMORY);
    if (noteLength > 0) std::memcpy(bigger, noteBytes, static_cast<size_t>(noteLength));
    modMemoryGive(noteBytes);
    noteBytes = bigger;
    noteCapacity = grown;
  }
  std::memcpy(noteBytes + noteLength, bytes, static_cast<size_t>(count));
  noteLength += count;
  return 1;
}

int emitLineEnd();

// Writes count bytes (at least 1) to the body or the footnote being collected.
int emit(const uint8_t *bytes, int count) {
  if (state.header == HEADER_DISCARD) {
    // Text in a header that HFD announced as empty.
    state.dropped = true;
    return 1;
  }
  if (state.header == HEADER_OPEN) {
    state.header = HEADER_TEXT;
    if (!state.sink.atLineStart && !emitLineEnd()) return 0;
  }
  int ok = state.inNote ? appendNote(bytes, count) : writeOutputBytes(bytes, count);
  state.sink.last = bytes[count - 1];
  state.sink.atLineStart = state.sink.last == LF || state.sink.last == FF;
  return ok;
}

inline int emitByte(uint8_t byte) { return emit(&byte, 1); }

int emitLineEnd() { return emit(state.lineEnd, state.lineEndLength); }

// A character by its Unicode value, in UTF-8.
int emitUtf8(uint32_t value) {
  uint8_t bytes[UTF8_MAX_BYTES];
  int n = utf8Encode(value, bytes);
  if (n == 0) {
    state.dropped = true;
    return 1;
  }
  return emit(bytes, n);
}

// A byte of the text: code page 437, so in UTF-8 a byte above 7Fh is the
// character it stands for there.
inline int emitTextByte(uint8_t c) {
  return state.utf8 && c >= 0x80 ? emitUtf8(CP437_UNICODE[c]) : emitByte(c);
}

inline bool isCharacter(uint8_t c) { return c >= 0x20; }

// Copies characters straight from the input buffer into the output buffer,
// as far as both reach, while body text is written (in UTF-8 only those
// below 80h, which stand for themselves there).
void copyTextRun() {
  if (state.inNote || state.header != HEADER_NONE) return;
  const uint8_t *in = inputNext;
  uint8_t *out = outputNext;
  size_t room = static_cast<size_t>(outputLimit - out);
  size_t avail = static_cast<size_t>(inputLimit - in);
  const uint8_t *stop = in + (avail < room ? avail : room);
  if (state.utf8)
    while (in < stop && isCharacter(*in) && *in < 0x80) *out++ = *in++;
  else
    while (in < stop && isCharacter(*in)) *out++ = *in++;
  if (out != outputNext) {
    state.sink.last = out[-1];
    state.sink.atLineStart = false;
  }
  inputNext = in;
  outputNext = out;
}

int showInText(uint8_t byte) { return emitTextByte(shownParameterByte(byte)); }

// A code plain text cannot express: shown in the text ("/PC"), listed
// ("/PE", "/P="), or dropped.
int unhandledCode() {
  if (moduleOptions & OPTION_CODES_AS_TEXT) {
    return emitByte('<') && emit(code.name, CODE_NAME_LENGTH) &&
           scanCodeParameters(&code, showInText) && emitByte('>') && emitByte(BLANK);
  }
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen()) {
    return exceptionRecordStart(outputPosition(), code.name) &&
           scanCodeParameters(&code, exceptionRecordByte) && exceptionRecordEnd();
  }
  return scanCodeParameters(&code, nullptr);
}

// A character plain text cannot hold (the code scanned): left out, and the
// run ends with 12; shown in the text ("/PC") or listed ("/PE", "/P=") as
// an unhandled code is.
int leftOutCode() {
  state.dropped = true;
  if (moduleOptions & OPTION_CODES_AS_TEXT)
    return emitByte('<') && emit(code.name, CODE_NAME_LENGTH) &&
           replayCodeParameters(&code, showInText) && emitByte('>') && emitByte(BLANK);
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen())
    return exceptionRecordStart(outputPosition(), code.name) &&
           replayCodeParameters(&code, exceptionRecordByte) && exceptionRecordEnd();
  return 1;
}

// A control byte standing as text (or passed by WWW): left out as
// leftOutCode, shown as the HEX code that would carry it.
int leftOutByte(uint8_t c) {
  static const uint8_t HEX[CODE_NAME_LENGTH] = {'H', 'E', 'X'};
  uint8_t shown[2];
  formatHexByte(shown, c);
  state.dropped = true;
  if (moduleOptions & OPTION_CODES_AS_TEXT)
    return emitByte('<') && emit(HEX, CODE_NAME_LENGTH) && emit(shown, 2) && emitByte('>') &&
           emitByte(BLANK);
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen())
    return exceptionRecordStart(outputPosition(), HEX) && exceptionRecordByte(shown[0]) &&
           exceptionRecordByte(shown[1]) && exceptionRecordEnd();
  return 1;
}

// The character of a UCS code in UTF-8, or in code page 437; left out when
// it has none there.
int unicodeCharacter(int value) {
  if (value == UCS_BLANK_NUL) value = ' ';
  if (state.utf8) {
    uint8_t bytes[UTF8_MAX_BYTES];
    int n = value < 0x20 || (value >= 0x80 && value <= 0x9F)
                ? 0
                : utf8Encode(static_cast<uint32_t>(value), bytes);
    return n == 0 ? leftOutCode() : emit(bytes, n);
  }
  uint8_t c = value >= 0x20 && value < 0x7F ? static_cast<uint8_t>(value)
                                            : cp437FromUnicode(static_cast<uint32_t>(value));
  if (value <= 0 || c < 0x20) return leftOutCode();
  return emitByte(c);
}

// FTN: the note's number in the text, then its text collected after it.
int footnoteStart() {
  char mark[16];
  int n = std::snprintf(mark, sizeof mark, "[%d]", ++state.notes);
  if (!emit(reinterpret_cast<const uint8_t *>(mark), n)) return 0;
  state.bodySink = state.sink;
  state.inNote = true;
  mark[n++] = BLANK;
  return emit(reinterpret_cast<const uint8_t *>(mark), n);
}

int footnoteEnd() {
  int ok = state.sink.atLineStart || emitLineEnd();
  state.inNote = false;
  state.sink = state.bodySink;
  return ok;
}

int applyAction(TextAction action) {
  switch (action) {
    case TEXT_TAB: return emitByte(TAB);
    case TEXT_LINE_END: return emitLineEnd();
    case TEXT_SOFT_BLANK:
      return state.sink.atLineStart || state.sink.last == BLANK || emitByte(BLANK);
    case TEXT_PAGE: return emitByte(FF);
    case TEXT_BLANK: return emitByte(BLANK);
    case TEXT_HYPHEN: return emitByte(HYPHEN);
    case TEXT_CHARACTER: return code.count == 0 || unicodeCharacter(code.value[0]);
    case TEXT_RAW:
      return code.text[0][0] < 0x20 ? leftOutByte(code.text[0][0]) : emitTextByte(code.text[0][0]);
    case TEXT_PAGE_NUMBER: return emitByte('#');
    case TEXT_HEADER:
      state.header = state.discardNext ? HEADER_DISCARD : HEADER_OPEN;
      state.discardNext = false;
      return 1;
    case TEXT_HEADER_END: {
      bool wrote = state.header == HEADER_TEXT;
      state.header = HEADER_NONE;
      return !wrote || state.sink.atLineStart || emitLineEnd();
    }
    case TEXT_HEADER_EMPTY: state.discardNext = true; return 1;
    case TEXT_FOOTNOTE: return footnoteStart();
    case TEXT_FOOTNOTE_END: return !state.inNote || footnoteEnd();
    default:  // TEXT_QUIET
      return 1;
  }
}

// One code whose ESC has been read.
int handleCode() {
  if (!scanCodeName(&code)) return 0;
  TextAction action = code.number > 0 ? ACTIONS[code.number] : TEXT_UNHANDLED;
  // A footnote inside a footnote has no place of its own.
  if (action == TEXT_UNHANDLED || (action == TEXT_FOOTNOTE && state.inNote)) return unhandledCode();
  return scanCodeParameters(&code, nullptr) && applyAction(action);
}

// After the text: the footnotes, after a blank line.
int writeNotes() {
  if (state.inNote && !footnoteEnd()) return 0;
  if (noteLength == 0) return 1;
  state.header = HEADER_NONE;
  if (!state.sink.atLineStart && !emitLineEnd()) return 0;
  return emitLineEnd() && writeOutputBytes(noteBytes, static_cast<int>(noteLength));
}

}  // namespace

int txtwConvert() {
  state = WriterState{};
  state.utf8 = (moduleOptions & OPTION_UTF8) != 0;
  state.lineEnd = state.utf8 ? CRLF + 1 : CRLF;
  state.lineEndLength = state.utf8 ? 1 : 2;
  state.sink.atLineStart = true;
  freeNotes();
  int ok = 1;
  for (;;) {
    copyTextRun();
    uint8_t c;
    if (!readInputByte(&c)) {
      ok = moduleExitCode == 0;
      break;
    }
    if (isCharacter(c))
      ok = emitTextByte(c);
    else if (c == CTL_ESC)
      ok = handleCode();
    else
      ok = leftOutByte(c);
    if (!ok) break;
  }
  ok = ok && writeNotes();
  freeNotes();
  if (ok && state.dropped) moduleDroppedCharacters = 1;
  return ok;
}
