#include "modules/rtfwrite/writer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "modules/common/codes.h"
#include "modules/common/codescan.h"
#include "modules/common/exceptions.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/input.h"
#include "modules/common/output.h"
#include "modules/common/writerloop.h"
#include "modules/rtfwrite/fonts.h"
#include "platform/codepage.h"

namespace {

constexpr int TAB_COLUMNS = 160;  // the tab map of STB: one bit per column
constexpr int TAB_MAP_BYTES = 20;
constexpr int DEFAULT_LEFT = 10;  // margins when the file sets none
constexpr int DEFAULT_RIGHT = 74;
constexpr int SINGLE_SPACING = 240;

// The fixed RTF text of the codes written as one (by code number).
struct CodeWord {
  int number;
  const char *word;
};

constexpr CodeWord CODE_WORDS[] = {
    {CODE_SPS, "{\\super "},
    {CODE_SBS, "{\\sub "},
    {CODE_HF1, "{\\footer\\pard\\plain "},
    {CODE_HF2, "{\\header\\pard\\plain "},
    {CODE_BBT, "\\b "},
    {CODE_EBT, "\\b0 "},
    {CODE_BUL, "\\ul "},
    {CODE_EUL, "\\ulnone "},
    {CODE_BDU, "\\uldb "},
    {CODE_EDU, "\\ulnone "},
    {CODE_ITO, "\\i "},
    {CODE_ITF, "\\i0 "},
    {CODE_BSO, "\\strike "},
    {CODE_ESO, "\\strike0 "},
    {CODE_HSP, "\\~"},
    {CODE_NBR, "\\~"},
    {CODE_HHC, "-"},
    {CODE_HHL, "-"},
    {CODE_HHP, "-"},
    {CODE_SHC, "\\-"},
    {CODE_SHL, "\\-"},
    {CODE_SHP, "\\-"},
};

constexpr std::array<const char *, CODE_COUNT + 1> makeWords() {
  std::array<const char *, CODE_COUNT + 1> a{};
  for (const CodeWord &c : CODE_WORDS) a[c.number] = c.word;
  return a;
}

constexpr std::array<const char *, CODE_COUNT + 1> WORDS = makeWords();

// Bytes that stand for themselves in RTF text; the others are escaped.
constexpr std::array<bool, 256> makePlain() {
  std::array<bool, 256> p{};
  for (int c = 0x20; c < 0x7F; c++) p[c] = c != '\\' && c != '{' && c != '}';
  return p;
}

constexpr std::array<bool, 256> PLAIN = makePlain();

// The paragraph being written: whether its \pard has been written, and the
// properties of this paragraph only.
struct Paragraph {
  bool open;
  bool centre;
  bool right;
  bool pageBefore;
  bool lastBlank;  // the last character written was a blank
  bool text;       // something has been written into it
  int scripts;     // super- and subscript groups open
};

// Where the writer is: the body, a header or footer, or a footnote. A
// header and a footnote are RTF groups with paragraphs of their own.
enum Place { PLACE_BODY, PLACE_HEADER, PLACE_NOTE };

struct WriterState {
  bool formatted;  // the document's margins have been written
  int docLeft, docRight;
  int left, right;              // the margins now
  int indent;                   // STM until ETM or a hard return
  int indentLeft, indentRight;  // LRT until a hard return
  int spacing;                  // \sl of the lines, 0 for single
  bool tabs[TAB_COLUMNS];
  bool tabsSet;
  Place place;
  Paragraph paragraph;
  Paragraph body;    // the body's paragraph while in a header or footnote
  bool discardNext;  // HFD: the next header or footer has no text
  bool discarding;   // inside that header or footer
  bool dropped;
};

WriterState state;
ScannedCode &code = writerScanned;

inline int put(const char *text) {
  return writeOutputBytes(reinterpret_cast<const uint8_t *>(text),
                          static_cast<int>(std::strlen(text)));
}

// A control word with its number; RTF numbers are 32-bit signed, so a value
// beyond them is written at their limit.
// Puts it into text (room for 43 bytes) and returns its length.
int numberWord(uint8_t *text, const char *word, long value) {
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < -INT32_MAX) value = -INT32_MAX;
  int n = 0;
  while (*word != 0 && n < 32) text[n++] = static_cast<uint8_t>(*word++);
  return n + formatDecimal(text + n, static_cast<int>(value));
}

int putNumber(const char *word, long value) {
  uint8_t text[48];
  return writeOutputBytes(text, numberWord(text, word, value));
}

// \uN and its stand-in "?" for readers that do not know \u.
// The words of the characters met last, one per slot, so that a document's repeated characters are
// written at once.
struct UnicodeWord {
  int value;  // -1: empty
  uint8_t length;
  uint8_t text[15];
};
constexpr int UNICODE_SLOTS = 1024;
UnicodeWord unicodeWords[UNICODE_SLOTS];

// A value's slot: its low bits mixed with the next ones, so that the
// characters of one alphabet (or of box drawing) seldom share a slot.
inline int unicodeSlot(int u) { return (u ^ (u >> 7)) & (UNICODE_SLOTS - 1); }

int unicodeWord(int u) {
  UnicodeWord &w = unicodeWords[unicodeSlot(u)];
  if (w.value != u) {
    const uint8_t start[2] = {'\\', 'u'};
    w.text[0] = start[0];
    w.text[1] = start[1];
    int n = 2 + formatDecimal(w.text + 2, u > 32767 ? u - 65536 : u);
    w.text[n++] = '?';
    w.length = static_cast<uint8_t>(n);
    w.value = u;
  }
  return writeOutputBytes(w.text, w.length);
}

int writeDocumentFormat() {
  state.formatted = true;
  long right = RTFW_PAGE_COLUMNS - state.docRight;
  return put("\\paperw12240\\paperh15840") &&
         putNumber("\\margl", static_cast<long>(state.docLeft) * RTFW_COLUMN_TWIPS) &&
         putNumber("\\margr", (right > 0 ? right : 0) * RTFW_COLUMN_TWIPS) && put("\r\n");
}

// The \tx words of the tab stops right of the left margin, built again only
// when the stops or the margin change.
constexpr int TAB_WORDS = TAB_COLUMNS * 12;
char tabWords[TAB_WORDS];
int tabWordsLength = 0;
int tabWordsLeft = -1;  // the margin they were built for; -1: build again

int writeTabs() {
  if (!state.tabsSet) return 1;
  if (tabWordsLeft != state.left) {
    tabWordsLength = 0;
    for (int col = state.left + 1; col < TAB_COLUMNS; col++)
      if (state.tabs[col])
        tabWordsLength +=
            std::snprintf(tabWords + tabWordsLength, TAB_WORDS - tabWordsLength, "\\tx%ld",
                          static_cast<long>(col - state.left) * RTFW_COLUMN_TWIPS);
    tabWordsLeft = state.left;
  }
  return writeOutputBytes(reinterpret_cast<const uint8_t *>(tabWords), tabWordsLength);
}

// The words of a body paragraph's properties after its \pard (tab stops
// aside), kept for the next paragraph: most have the same ones.
struct ParagraphWords {
  bool valid;
  bool pageBefore, centre, right;
  long li, ri;
  int spacing;
  int length;
  uint8_t text[128];
};
ParagraphWords paragraphWords;

int appendWord(uint8_t *text, int n, const char *word) {
  while (*word != 0) text[n++] = static_cast<uint8_t>(*word++);
  return n;
}

int bodyParagraphWords(long li, long ri) {
  const Paragraph &p = state.paragraph;
  ParagraphWords &w = paragraphWords;
  if (!w.valid || w.pageBefore != p.pageBefore || w.centre != p.centre || w.right != p.right ||
      w.li != li || w.ri != ri || w.spacing != state.spacing) {
    w = ParagraphWords{true, p.pageBefore, p.centre, p.right, li, ri, state.spacing, 0, {}};
    int n = 0;
    if (p.pageBefore) n = appendWord(w.text, n, "\\pagebb");
    if (p.centre) n = appendWord(w.text, n, "\\qc");
    if (p.right) n = appendWord(w.text, n, "\\qr");
    if (li != 0) n += numberWord(w.text + n, "\\li", li * RTFW_COLUMN_TWIPS);
    if (ri != 0) n += numberWord(w.text + n, "\\ri", ri * RTFW_COLUMN_TWIPS);
    if (state.spacing != 0) {
      n += numberWord(w.text + n, "\\sl", state.spacing);
      n = appendWord(w.text, n, "\\slmult1");
    }
    w.length = n;
  }
  return w.length == 0 || writeOutputBytes(w.text, w.length);
}

// Opens the paragraph before its first content: \pard and its properties.
int openParagraph() {
  Paragraph &p = state.paragraph;
  if (!state.formatted && !writeDocumentFormat()) return 0;
  p.open = true;
  int ok = put(state.place == PLACE_BODY ? "\\pard" : "\\pard\\plain");
  if (state.place != PLACE_BODY) return ok && put(" ");
  long li = static_cast<long>(state.left - state.docLeft + state.indent + state.indentLeft);
  long ri = static_cast<long>(state.docRight - state.right + state.indentRight);
  return ok && bodyParagraphWords(li, ri) && writeTabs() && put(" ");
}

inline int content() { return state.paragraph.open || openParagraph(); }

// The page number (PGN, and "#" in header text): a PAGE field.
int pageNumber() {
  if (state.discarding) return 1;
  if (!content()) return 0;
  state.paragraph.lastBlank = false;
  state.paragraph.text = true;
  return put("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}");
}

int leftOutByte(uint8_t c);

// One character of code page 437: itself, escaped, or by its Unicode value.
// Control bytes are left out (and listed); so is text inside a header that
// HFD announced as empty.
int character(uint8_t c) {
  if (state.discarding) {
    state.dropped = true;
    return 1;
  }
  if (c < 0x20) return leftOutByte(c);
  if (!content()) return 0;
  state.paragraph.lastBlank = c == ' ';
  state.paragraph.text = true;
  if (c == '#' && state.place == PLACE_HEADER) return pageNumber();
  if (PLAIN[c]) return writeOutputByte(c);
  if (c == '\\' || c == '{' || c == '}') {
    const uint8_t escaped[2] = {'\\', c};
    return writeOutputBytes(escaped, 2);
  }
  return unicodeWord(CP437_UNICODE[c]);
}

// A character by its Unicode value (UCS); a value beyond the 16 bits RTF
// counts in is written as its surrogate pair.
int leftOutCode();

int unicodeCharacter(long value) {
  if (state.discarding) {
    state.dropped = true;
    return 1;
  }
  if (value == UCS_BLANK_NUL) value = ' ';
  if (value < 0x20 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return leftOutCode();
  if (value < 0x7F) return character(static_cast<uint8_t>(value));
  if (!content()) return 0;
  state.paragraph.lastBlank = false;
  state.paragraph.text = true;
  if (value > 0xFFFF) {
    long v = value - 0x10000;
    return unicodeWord(static_cast<int>(0xD800 + (v >> 10))) &&
           unicodeWord(static_cast<int>(0xDC00 + (v & 0x3FF)));
  }
  return unicodeWord(static_cast<int>(value));
}

// Copies characters that need no escape straight from the input buffer into
// the output buffer, as far as both reach, inside an open body paragraph.
void copyTextRun() {
  if (!state.paragraph.open || state.place == PLACE_HEADER || state.discarding) return;
  const uint8_t *in = inputNext;
  uint8_t *out = outputNext;
  size_t room = static_cast<size_t>(outputLimit - out);
  size_t avail = static_cast<size_t>(inputLimit - in);
  const uint8_t *stop = in + (avail < room ? avail : room);
  while (in < stop && PLAIN[*in]) *out++ = *in++;
  if (out != outputNext) {
    state.paragraph.lastBlank = out[-1] == ' ';
    state.paragraph.text = true;
  }
  inputNext = in;
  outputNext = out;
}

int closeScripts() {
  for (; state.paragraph.scripts > 0; state.paragraph.scripts--)
    if (!put("}")) return 0;
  return 1;
}

// A hard return: the paragraph ends; centring, flush right and indents with it.
int endParagraph() {
  if (state.discarding) return 1;
  if (!content() || !put("\\par\r\n")) return 0;
  int scripts = state.paragraph.scripts;
  state.paragraph = Paragraph{};
  state.paragraph.scripts = scripts;
  if (state.place == PLACE_BODY) state.indent = state.indentLeft = state.indentRight = 0;
  return 1;
}

// A paragraph property met after the paragraph's \pard applies to it still.
int paragraphWord(bool *flag, const char *word) {
  *flag = true;
  return !state.paragraph.open || put(word);
}

int hexValue(int index) {
  if (index >= code.count || code.length[index] < 2) return 0;
  return parseHexByte(code.text[index][0], code.text[index][1]);
}

void setMargins() {
  if (code.count < 2) return;
  int left = code.count >= 4 ? code.value[2] : code.value[0];
  int right = code.count >= 4 ? code.value[3] : code.value[1];
  if (left < 0 || right <= left || right > TAB_COLUMNS) return;
  state.left = left;
  state.right = right;
  if (!state.formatted) {
    state.docLeft = left;
    state.docRight = right;
  }
}

// STB: the new tab map, the second 20 bytes (the only 20 when there are no more).
void setTabs() {
  int first = code.count >= 2 * TAB_MAP_BYTES ? TAB_MAP_BYTES : 0;
  if (code.count < first + TAB_MAP_BYTES) return;
  for (int i = 0; i < TAB_MAP_BYTES; i++) {
    int bits = hexValue(first + i);
    for (int b = 0; b < 8; b++) state.tabs[i * 8 + b] = (bits & (0x80 >> b)) != 0;
  }
  state.tabsSet = true;
  tabWordsLeft = -1;
}

int setSpacing() {
  int lines = code.count >= 2 ? code.value[1] : code.count == 1 ? code.value[0] : 0;
  if (lines < 1 || lines > 10) return 1;
  state.spacing = lines == 1 ? 0 : lines * SINGLE_SPACING;
  if (!state.paragraph.open) return 1;
  return putNumber("\\sl", lines * SINGLE_SPACING) && put("\\slmult1 ");
}

// An indent in columns, within the width of the tab map: one beyond it has
// no place on the page, and the arithmetic on it stays small.
int boundColumns(int value) {
  return value < -TAB_COLUMNS ? -TAB_COLUMNS : value > TAB_COLUMNS ? TAB_COLUMNS : value;
}

int setIndent(int left, int right) {
  state.indent = boundColumns(left);
  state.indentRight = boundColumns(right);
  if (!state.paragraph.open) return 1;
  long li = static_cast<long>(state.left - state.docLeft + state.indent + state.indentLeft);
  long ri = static_cast<long>(state.docRight - state.right + state.indentRight);
  return putNumber("\\li", li * RTFW_COLUMN_TWIPS) && putNumber("\\ri", ri * RTFW_COLUMN_TWIPS) &&
         put(" ");
}

// Centred or flush-right text in a header or footer: the whole line when
// it starts the line, else a tab stop of that kind (centred in the text
// width, or at its right end) and a tab, so that the text before it stays.
int headerAlign(bool *flag, const char *word, const char *tabKind, int divisor) {
  if (state.discarding) return 1;
  if (!state.paragraph.text) return paragraphWord(flag, word);
  long width = static_cast<long>(state.docRight - state.docLeft) * RTFW_COLUMN_TWIPS;
  return put(tabKind) && putNumber("\\tx", width / divisor) && put("\\tab ");
}

// Enters a header, footer or footnote group: its own paragraphs.
int enterGroup(Place place, const char *start) {
  state.body = state.paragraph;
  state.place = place;
  state.paragraph = Paragraph{};
  state.paragraph.open = true;
  return put(start);
}

int leaveGroup(const char *end) {
  int ok = closeScripts() && put(end);
  state.place = PLACE_BODY;
  state.paragraph = state.body;
  return ok;
}

int header(const char *start) {
  if (state.place != PLACE_BODY) return 1;
  if (state.discardNext) {
    state.discardNext = false;
    state.discarding = true;
    return 1;
  }
  if (!state.formatted && !writeDocumentFormat()) return 0;
  return enterGroup(PLACE_HEADER, start);
}

int headerEnd() {
  if (state.discarding) {
    state.discarding = false;
    return 1;
  }
  return state.place != PLACE_HEADER || leaveGroup("\\par}\r\n");
}

int footnote() {
  if (state.place != PLACE_BODY || state.discarding) return 1;
  return content() && put("{\\super\\chftn}") &&
         enterGroup(PLACE_NOTE, "{\\footnote\\pard\\plain{\\super\\chftn} ");
}

int font() {
  int number = code.count > 0 ? rtfwFontNumber(code.text[0], code.length[0]) : 0;
  return state.discarding || (content() && putNumber("\\f", number) && put(" "));
}

int showInText(uint8_t byte) { return character(shownParameterByte(byte)); }

// A character RTF cannot hold (the code scanned): left out, and the run
// ends with 12; shown in the text ("/PC") or listed ("/PE", "/P=") as an
// unhandled code is.
int leftOutCode() {
  state.dropped = true;
  if (moduleOptions & OPTION_CODES_AS_TEXT) {
    int ok = character('<');
    for (int i = 0; ok && i < CODE_NAME_LENGTH; i++) ok = character(code.name[i]);
    return ok && replayCodeParameters(&code, showInText) && character('>') && character(' ');
  }
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen())
    return exceptionRecordCode(outputPosition(), &code, 1);
  return 1;
}

// A control byte standing as text: left out as leftOutCode, shown as the
// HEX code that would carry it.
int leftOutByte(uint8_t c) {
  uint8_t digits[2];
  formatHexByte(digits, c);
  state.dropped = true;
  if (moduleOptions & OPTION_CODES_AS_TEXT)
    return character('<') && character('H') && character('E') && character('X') &&
           character(digits[0]) && character(digits[1]) && character('>') && character(' ');
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen())
    return exceptionRecordHexByte(outputPosition(), c);
  return 1;
}

// A code RTF cannot express: shown in the text ("/PC"), listed ("/PE",
// "/P="), or dropped.
int unhandledCode(const uint8_t *, int) {
  if (moduleOptions & OPTION_CODES_AS_TEXT) {
    int ok = character('<');
    for (int i = 0; ok && i < CODE_NAME_LENGTH; i++) ok = character(code.name[i]);
    return ok && scanCodeParameters(&code, showInText) && character('>') && character(' ');
  }
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen()) {
    return exceptionRecordCode(outputPosition(), &code, 0);
  }
  // Dropped: when its RS stands in the buffer with no code nested before
  // it, the parameters are passed over at once.
  const auto *rs = static_cast<const uint8_t *>(
      std::memchr(inputNext, CTL_RS, static_cast<size_t>(inputLimit - inputNext)));
  if (rs != nullptr && code.number != CODE_WWW &&
      std::memchr(inputNext, CTL_ESC, static_cast<size_t>(rs - inputNext)) == nullptr) {
    inputNext = rs + 1;
    return 1;
  }
  return scanCodeParameters(&code, nullptr);
}

// The routines of the codes RTF expresses; each is handed the code with its
// parameters read.
int quiet(const uint8_t *, int) { return 1; }

// A fixed control word.
int word(const uint8_t *, int number) {
  return state.discarding || (content() && put(WORDS[number]));
}

int tab(const uint8_t *, int) { return state.discarding || (content() && put("\\tab ")); }

// A hard return.
int paragraph(const uint8_t *, int) { return endParagraph(); }

// A soft return: one blank between words.
int softBlank(const uint8_t *, int) {
  const Paragraph &p = state.paragraph;
  return p.lastBlank || !p.open || character(' ');
}

// A hard page break.
int page(const uint8_t *, int) {
  if (state.discarding || state.place != PLACE_BODY) return 1;
  if (state.paragraph.open && !endParagraph()) return 0;
  state.paragraph.pageBefore = true;
  return 1;
}

int centre(const uint8_t *, int) {
  Paragraph &p = state.paragraph;
  if (state.place == PLACE_HEADER) return headerAlign(&p.centre, "\\qc ", "\\tqc", 2);
  return state.place != PLACE_BODY || paragraphWord(&p.centre, "\\qc ");
}

int flushRight(const uint8_t *, int) {
  Paragraph &p = state.paragraph;
  if (state.place == PLACE_HEADER) return headerAlign(&p.right, "\\qr ", "\\tqr", 1);
  return state.place != PLACE_BODY || paragraphWord(&p.right, "\\qr ");
}

int pageNumberCode(const uint8_t *, int) { return pageNumber(); }

int margins(const uint8_t *, int) {
  setMargins();
  return 1;
}

int tabStops(const uint8_t *, int) {
  setTabs();
  return 1;
}

int spacing(const uint8_t *, int) { return setSpacing(); }

int indent(const uint8_t *, int) {
  return setIndent(code.count > 0 ? code.value[0] : 0, state.indentRight);
}

int indentEnd(const uint8_t *, int) { return setIndent(0, state.indentRight); }

// LRT: indents on both sides.
int indentBoth(const uint8_t *, int) {
  state.indentLeft = boundColumns(code.count > 0 ? code.value[0] : 0);
  return setIndent(state.indent, code.count > 1 ? code.value[1] : 0);
}

int ucs(const uint8_t *, int) { return code.count == 0 || unicodeCharacter(code.value[0]); }

// WWW: one byte passed unchanged.
int raw(const uint8_t *, int) { return character(code.text[0][0]); }

int script(const uint8_t *, int number) {
  if (state.discarding) return 1;
  if (!content() || !put(WORDS[number])) return 0;
  state.paragraph.scripts++;
  return 1;
}

int scriptEnd(const uint8_t *, int) {
  Paragraph &p = state.paragraph;
  if (p.scripts == 0 || state.discarding) return 1;
  p.scripts--;
  return put("}");
}

int headerCode(const uint8_t *, int number) { return header(WORDS[number]); }
int headerEndCode(const uint8_t *, int) { return headerEnd(); }

int headerEmpty(const uint8_t *, int) {
  state.discardNext = true;
  return 1;
}

int footnoteCode(const uint8_t *, int) { return footnote(); }
int footnoteEnd(const uint8_t *, int) { return state.place != PLACE_NOTE || leaveGroup("}"); }
int fontCode(const uint8_t *, int) { return font(); }

int controlByte(uint8_t c) { return leftOutByte(c); }

constexpr WriterCode SCANNED(WriterCodeRoutine r) { return {r, true}; }

// The codes RTF expresses; every other code is unhandled.
constexpr WriterCodeEntry HANDLED[] = {
    {CODE_DID, SCANNED(quiet)},
    {CODE_ECT, SCANNED(quiet)},
    {CODE_EAT, SCANNED(quiet)},
    {CODE_TAB, SCANNED(tab)},
    {CODE_HNL, SCANNED(paragraph)},
    {CODE_ELP, SCANNED(paragraph)},
    {CODE_ETL, SCANNED(paragraph)},
    {CODE_ETP, SCANNED(paragraph)},
    {CODE_SNL, SCANNED(softBlank)},
    {CODE_SNP, SCANNED(softBlank)},
    {CODE_HNP, SCANNED(page)},
    {CODE_CTX, SCANNED(centre)},
    {CODE_AFR, SCANNED(flushRight)},
    {CODE_RSM, SCANNED(margins)},
    {CODE_STB, SCANNED(tabStops)},
    {CODE_RSP, SCANNED(spacing)},
    {CODE_STM, SCANNED(indent)},
    {CODE_ETM, SCANNED(indentEnd)},
    {CODE_LRT, SCANNED(indentBoth)},
    {CODE_UCS, SCANNED(ucs)},
    {CODE_WWW, SCANNED(raw)},
    {CODE_SPS, SCANNED(script)},
    {CODE_SBS, SCANNED(script)},
    {CODE_EPS, SCANNED(scriptEnd)},
    {CODE_EBS, SCANNED(scriptEnd)},
    {CODE_HF1, SCANNED(headerCode)},
    {CODE_HF2, SCANNED(headerCode)},
    {CODE_HFX, SCANNED(headerEndCode)},
    {CODE_HFD, SCANNED(headerEmpty)},
    {CODE_FTN, SCANNED(footnoteCode)},
    {CODE_EFT, SCANNED(footnoteEnd)},
    {CODE_SFT, SCANNED(fontCode)},
    {CODE_PGN, SCANNED(pageNumberCode)},
    {CODE_BBT, SCANNED(word)},
    {CODE_EBT, SCANNED(word)},
    {CODE_BUL, SCANNED(word)},
    {CODE_EUL, SCANNED(word)},
    {CODE_BDU, SCANNED(word)},
    {CODE_EDU, SCANNED(word)},
    {CODE_ITO, SCANNED(word)},
    {CODE_ITF, SCANNED(word)},
    {CODE_BSO, SCANNED(word)},
    {CODE_ESO, SCANNED(word)},
    {CODE_HSP, SCANNED(word)},
    {CODE_NBR, SCANNED(word)},
    {CODE_HHC, SCANNED(word)},
    {CODE_HHL, SCANNED(word)},
    {CODE_HHP, SCANNED(word)},
    {CODE_SHC, SCANNED(word)},
    {CODE_SHL, SCANNED(word)},
    {CODE_SHP, SCANNED(word)},
};

constexpr WriterTable TABLE = {copyTextRun, character, controlByte,
                               writerCodes(unhandledCode, HANDLED)};

// A font name in the font table: the characters RTF reads there as syntax
// are left out.
int fontTableName(const uint8_t *name, int length) {
  for (int i = 0; i < length; i++) {
    uint8_t c = name[i];
    if (c < 0x20 || c == ';' || c == '\\' || c == '{' || c == '}') continue;
    if (c < 0x7F ? !writeOutputByte(c) : !unicodeWord(CP437_UNICODE[c])) return 0;
  }
  return 1;
}

int writeHeader() {
  if (!put("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\\deftab720\r\n"
           "{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}"))
    return 0;
  for (int i = 0; i < rtfwFontCount(); i++) {
    int length;
    const uint8_t *name = rtfwFontName(i, &length);
    if (!putNumber("{\\f", i + 1) || !put("\\fnil\\fcharset0 ") || !fontTableName(name, length) ||
        !put(";}"))
      return 0;
  }
  return put("}\r\n");
}

// The end: open groups are closed, then the document.
int writeEnd() {
  state.discarding = false;
  if (state.place == PLACE_HEADER && !leaveGroup("\\par}\r\n")) return 0;
  if (state.place == PLACE_NOTE && !leaveGroup("}")) return 0;
  if (!closeScripts()) return 0;
  if (!state.formatted && !writeDocumentFormat()) return 0;
  return put("}\r\n");
}

}  // namespace

int rtfwConvert() {
  state = WriterState{};
  for (UnicodeWord &w : unicodeWords) w.value = -1;
  tabWordsLeft = -1;
  paragraphWords.valid = false;
  state.left = state.docLeft = DEFAULT_LEFT;
  state.right = state.docRight = DEFAULT_RIGHT;
  char path[4096];
  if (moduleHostPath(intermediateName, path, sizeof path)) rtfwGatherFonts(path);
  if (!writeHeader()) return 0;
  if (!runWriterLoop<TABLE>()) return 0;
  if (!writeEnd()) return 0;
  if (state.dropped) moduleDroppedCharacters = 1;
  return 1;
}
