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
#include "modules/common/writerloop.h"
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

ScannedCode &code = writerScanned;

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
int unhandledCode(const uint8_t *, int) {
  if (moduleOptions & OPTION_CODES_AS_TEXT) {
    return emitByte('<') && emit(code.name, CODE_NAME_LENGTH) &&
           scanCodeParameters(&code, showInText) && emitByte('>') && emitByte(BLANK);
  }
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen()) {
    return exceptionRecordCode(outputPosition(), &code, 0);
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
    return exceptionRecordCode(outputPosition(), &code, 1);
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
    return exceptionRecordHexByte(outputPosition(), c);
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

// The routines of the codes plain text expresses; each is handed the code
// with its parameters read.
int quiet(const uint8_t *, int) { return 1; }
int tab(const uint8_t *, int) { return emitByte(TAB); }
int lineEnd(const uint8_t *, int) { return emitLineEnd(); }
// A soft return: one blank between words.
int softBlank(const uint8_t *, int) {
  return state.sink.atLineStart || state.sink.last == BLANK || emitByte(BLANK);
}
int page(const uint8_t *, int) { return emitByte(FF); }
int hardSpace(const uint8_t *, int) { return emitByte(BLANK); }
int hardHyphen(const uint8_t *, int) { return emitByte(HYPHEN); }
int ucs(const uint8_t *, int) { return code.count == 0 || unicodeCharacter(code.value[0]); }
// WWW: one byte passed unchanged.
int raw(const uint8_t *, int) {
  return code.text[0][0] < 0x20 ? leftOutByte(code.text[0][0]) : emitTextByte(code.text[0][0]);
}
// PGN: "#", as in header text.
int pageNumber(const uint8_t *, int) { return emitByte('#'); }

int header(const uint8_t *, int) {
  state.header = state.discardNext ? HEADER_DISCARD : HEADER_OPEN;
  state.discardNext = false;
  return 1;
}

int headerEnd(const uint8_t *, int) {
  bool wrote = state.header == HEADER_TEXT;
  state.header = HEADER_NONE;
  return !wrote || state.sink.atLineStart || emitLineEnd();
}

int headerEmpty(const uint8_t *, int) {
  state.discardNext = true;
  return 1;
}

// A footnote inside a footnote has no place of its own.
int footnote(const uint8_t *name, int number) {
  if (state.inNote) return unhandledCode(name, number);
  return scanCodeParameters(&code, nullptr) && footnoteStart();
}

int footnoteEndCode(const uint8_t *, int) { return !state.inNote || footnoteEnd(); }

// A character of the text: code page 437.
int textCharacter(uint8_t c) { return emitTextByte(c); }

constexpr WriterCode SCANNED(WriterCodeRoutine r) { return {r, true}; }

// The codes plain text expresses; every other code is unhandled.
constexpr WriterCodeEntry HANDLED[] = {
    {CODE_DID, SCANNED(quiet)},
    {CODE_TAB, SCANNED(tab)},
    {CODE_HNL, SCANNED(lineEnd)},
    {CODE_ELP, SCANNED(lineEnd)},
    {CODE_ETL, SCANNED(lineEnd)},
    {CODE_ETP, SCANNED(lineEnd)},
    {CODE_SNL, SCANNED(softBlank)},
    {CODE_SNP, SCANNED(softBlank)},
    {CODE_HNP, SCANNED(page)},
    {CODE_HSP, SCANNED(hardSpace)},
    {CODE_NBR, SCANNED(hardSpace)},
    {CODE_HHC, SCANNED(hardHyphen)},
    {CODE_HHL, SCANNED(hardHyphen)},
    {CODE_HHP, SCANNED(hardHyphen)},
    {CODE_SHC, SCANNED(quiet)},
    {CODE_SHL, SCANNED(quiet)},
    {CODE_SHP, SCANNED(quiet)},
    {CODE_UCS, SCANNED(ucs)},
    {CODE_WWW, SCANNED(raw)},
    {CODE_HF1, SCANNED(header)},
    {CODE_HF2, SCANNED(header)},
    {CODE_HFX, SCANNED(headerEnd)},
    {CODE_HFD, SCANNED(headerEmpty)},
    {CODE_FTN, {footnote, false}},
    {CODE_EFT, SCANNED(footnoteEndCode)},
    {CODE_PGN, SCANNED(pageNumber)},
};

constexpr WriterTable TABLE = {copyTextRun, textCharacter, leftOutByte,
                               writerCodes(unhandledCode, HANDLED)};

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
  int ok = runWriterLoop<TABLE>();
  ok = ok && writeNotes();
  freeNotes();
  if (ok && state.dropped) moduleDroppedCharacters = 1;
  return ok;
}
