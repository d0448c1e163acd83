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
#include "modules/rtfwrite/fonts.h"
#include "platform/codepage.h"

namespace {

constexpr int TAB_COLUMNS = 160;  // the tab map of STB: one bit per column
constexpr int TAB_MAP_BYTES = 20;
constexpr int DEFAULT_LEFT = 10;  // margins when the file sets none
constexpr int DEFAULT_RIGHT = 74;
constexpr int SINGLE_SPACING = 240;

// What the writer makes of each code.
enum RtfAction : uint8_t {
  RTF_UNHANDLED = 0,  // dropped; shown with "/PC", listed with "/PE"
  RTF_QUIET,          // nothing to write, nothing lost
  RTF_WORD,           // a fixed control word (table below)
  RTF_TAB,
  RTF_PARAGRAPH,   // a hard return
  RTF_SOFT_BLANK,  // a soft return: one blank between words
  RTF_PAGE,        // a hard page break
  RTF_CENTRE,
  RTF_RIGHT,
  RTF_MARGINS,       // RSM
  RTF_TABS,          // STB
  RTF_SPACING,       // RSP
  RTF_INDENT,        // STM
  RTF_INDENT_END,    // ETM
  RTF_INDENT_BOTH,   // LRT
  RTF_CHARACTER,     // UCS
  RTF_RAW,           // WWW
  RTF_SCRIPT,        // SPS, SBS
  RTF_SCRIPT_END,    // EPS, EBS
  RTF_HEADER,        // HF1, HF2
  RTF_HEADER_END,    // HFX
  RTF_HEADER_EMPTY,  // HFD
  RTF_FOOTNOTE,      // FTN
  RTF_FOOTNOTE_END,  // EFT
  RTF_FONT,          // SFT
  RTF_PAGE_NUMBER,   // PGN
};

struct CodeAction {
  int number;
  RtfAction action;
  const char *word;  // for RTF_WORD
};

// The codes RTF expresses; every other code is unhandled.
constexpr CodeAction HANDLED[] = {
    {CODE_DID, RTF_QUIET, nullptr},
    {CODE_ECT, RTF_QUIET, nullptr},
    {CODE_EAT, RTF_QUIET, nullptr},
    {CODE_TAB, RTF_TAB, nullptr},
    {CODE_HNL, RTF_PARAGRAPH, nullptr},
    {CODE_ELP, RTF_PARAGRAPH, nullptr},
    {CODE_ETL, RTF_PARAGRAPH, nullptr},
    {CODE_ETP, RTF_PARAGRAPH, nullptr},
    {CODE_SNL, RTF_SOFT_BLANK, nullptr},
    {CODE_SNP, RTF_SOFT_BLANK, nullptr},
    {CODE_HNP, RTF_PAGE, nullptr},
    {CODE_CTX, RTF_CENTRE, nullptr},
    {CODE_AFR, RTF_RIGHT, nullptr},
    {CODE_RSM, RTF_MARGINS, nullptr},
    {CODE_STB, RTF_TABS, nullptr},
    {CODE_RSP, RTF_SPACING, nullptr},
    {CODE_STM, RTF_INDENT, nullptr},
    {CODE_ETM, RTF_INDENT_END, nullptr},
    {CODE_LRT, RTF_INDENT_BOTH, nullptr},
    {CODE_UCS, RTF_CHARACTER, nullptr},
    {CODE_WWW, RTF_RAW, nullptr},
    {CODE_SPS, RTF_SCRIPT, "{\\super "},
    {CODE_SBS, RTF_SCRIPT, "{\\sub "},
    {CODE_EPS, RTF_SCRIPT_END, nullptr},
    {CODE_EBS, RTF_SCRIPT_END, nullptr},
    {CODE_HF1, RTF_HEADER, "{\\footer\\pard\\plain "},
    {CODE_HF2, RTF_HEADER, "{\\header\\pard\\plain "},
    {CODE_HFX, RTF_HEADER_END, nullptr},
    {CODE_HFD, RTF_HEADER_EMPTY, nullptr},
    {CODE_FTN, RTF_FOOTNOTE, nullptr},
    {CODE_EFT, RTF_FOOTNOTE_END, nullptr},
    {CODE_SFT, RTF_FONT, nullptr},
    {CODE_PGN, RTF_PAGE_NUMBER, nullptr},
    {CODE_BBT, RTF_WORD, "\\b "},
    {CODE_EBT, RTF_WORD, "\\b0 "},
    {CODE_BUL, RTF_WORD, "\\ul "},
    {CODE_EUL, RTF_WORD, "\\ulnone "},
    {CODE_BDU, RTF_WORD, "\\uldb "},
    {CODE_EDU, RTF_WORD, "\\ulnone "},
    {CODE_ITO, RTF_WORD, "\\i "},
    {CODE_ITF, RTF_WORD, "\\i0 "},
    {CODE_BSO, RTF_WORD, "\\strike "},
    {CODE_ESO, RTF_WORD, "\\strike0 "},
    {CODE_HSP, RTF_WORD, "\\~"},
    {CODE_NBR, RTF_WORD, "\\~"},
    {CODE_HHC, RTF_WORD, "-"},
    {CODE_HHL, RTF_WORD, "-"},
    {CODE_HHP, RTF_WORD, "-"},
    {CODE_SHC, RTF_WORD, "\\-"},
    {CODE_SHL, RTF_WORD, "\\-"},
    {CODE_SHP, RTF_WORD, "\\-"},
};

struct Entry {
  RtfAction action;
  const char *word;
};

constexpr std::array<Entry, CODE_COUNT + 1> makeEntries() {
  std::array<Entry, CODE_COUNT + 1> a{};
  for (const CodeAction &c : HANDLED) a[c.number] = {c.action, c.word};
  return a;
}

constexpr std::array<Entry, CODE_COUNT + 1> ENTRIES = makeEntries();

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
ScannedCode code;

inline int put(const char *text) {
  return writeOutputBytes(reinterpret_cast<const uint8_t *>(text),
                          static_cast<int>(std::strlen(text)));
}

// A control word with its number; RTF numbers are 32-bit signed, so a value
// beyond them is written at their limit.
int putNumber(const char *word, long value) {
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < -INT32_MAX) value = -INT32_MAX;
  uint8_t text[48];
  int n = 0;
  while (*word != 0 && n < 32) text[n++] = static_cast<uint8_t>(*word++);
  n += formatDecimal(text + n, static_cast<int>(value));
  return writeOutputBytes(text, n);
}

// \uN and its stand-in "?" for readers that do not know \u.
// The words of the characters met last, one per slot of the value's low
// bits, so that a document's repeated characters are written at once.
struct UnicodeWord {
  int value;  // -1: empty
  uint8_t length;
  uint8_t text[15];
};
UnicodeWord unicodeWords[256];

int unicodeWord(int u) {
  UnicodeWord &w = unicodeWords[u & 0xFF];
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

// Opens the paragraph before its first content: \pard and its properties.
int openParagraph() {
  Paragraph &p = state.paragraph;
  if (!state.formatted && !writeDocumentFormat()) return 0;
  p.open = true;
  int ok = put(state.place == PLACE_BODY ? "\\pard" : "\\pard\\plain");
  if (state.place != PLACE_BODY) return ok && put(" ");
  long li = static_cast<long>(state.left - state.docLeft + state.indent + state.indentLeft);
  long ri = static_cast<long>(state.docRight - state.right + state.indentRight);
  ok = ok && (!p.pageBefore || put("\\pagebb")) && (!p.centre || put("\\qc")) &&
       (!p.right || put("\\qr"));
  ok = ok && (li == 0 || putNumber("\\li", li * RTFW_COLUMN_TWIPS)) &&
       (ri == 0 || putNumber("\\ri", ri * RTFW_COLUMN_TWIPS));
  ok = ok && (state.spacing == 0 || (putNumber("\\sl", state.spacing) && put("\\slmult1")));
  return ok && writeTabs() && put(" ");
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
    return exceptionRecordStart(outputPosition(), code.name) &&
           replayCodeParameters(&code, exceptionRecordByte) && exceptionRecordEnd();
  return 1;
}

// A control byte standing as text: left out as leftOutCode, shown as the
// HEX code that would carry it.
int leftOutByte(uint8_t c) {
  static const uint8_t HEX[CODE_NAME_LENGTH] = {'H', 'E', 'X'};
  uint8_t digits[2];
  formatHexByte(digits, c);
  state.dropped = true;
  if (moduleOptions & OPTION_CODES_AS_TEXT)
    return character('<') && character('H') && character('E') && character('X') &&
           character(digits[0]) && character(digits[1]) && character('>') && character(' ');
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen())
    return exceptionRecordStart(outputPosition(), HEX) && exceptionRecordByte(digits[0]) &&
           exceptionRecordByte(digits[1]) && exceptionRecordEnd();
  return 1;
}

// A code RTF cannot express: shown in the text ("/PC"), listed ("/PE",
// "/P="), or dropped.
int unhandledCode() {
  if (moduleOptions & OPTION_CODES_AS_TEXT) {
    int ok = character('<');
    for (int i = 0; ok && i < CODE_NAME_LENGTH; i++) ok = character(code.name[i]);
    return ok && scanCodeParameters(&code, showInText) && character('>') && character(' ');
  }
  if ((moduleOptions & OPTION_EXCEPTION_LIST) && exceptionListIsOpen()) {
    return exceptionRecordStart(outputPosition(), code.name) &&
           scanCodeParameters(&code, exceptionRecordByte) && exceptionRecordEnd();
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

int applyAction(const Entry &e) {
  Paragraph &p = state.paragraph;
  switch (e.action) {
    case RTF_WORD: return state.discarding || (content() && put(e.word));
    case RTF_TAB: return state.discarding || (content() && put("\\tab "));
    case RTF_PARAGRAPH: return endParagraph();
    case RTF_SOFT_BLANK: return p.lastBlank || !p.open || character(' ');
    case RTF_PAGE:
      if (state.discarding || state.place != PLACE_BODY) return 1;
      if (p.open && !endParagraph()) return 0;
      state.paragraph.pageBefore = true;
      return 1;
    case RTF_CENTRE:
      if (state.place == PLACE_HEADER) return headerAlign(&p.centre, "\\qc ", "\\tqc", 2);
      return state.place != PLACE_BODY || paragraphWord(&p.centre, "\\qc ");
    case RTF_RIGHT:
      if (state.place == PLACE_HEADER) return headerAlign(&p.right, "\\qr ", "\\tqr", 1);
      return state.place != PLACE_BODY || paragraphWord(&p.right, "\\qr ");
    case RTF_PAGE_NUMBER: return pageNumber();
    case RTF_MARGINS: setMargins(); return 1;
    case RTF_TABS: setTabs(); return 1;
    case RTF_SPACING: return setSpacing();
    case RTF_INDENT: return setIndent(code.count > 0 ? code.value[0] : 0, state.indentRight);
    case RTF_INDENT_END: return setIndent(0, state.indentRight);
    case RTF_INDENT_BOTH:
      state.indentLeft = boundColumns(code.count > 0 ? code.value[0] : 0);
      return setIndent(state.indent, code.count > 1 ? code.value[1] : 0);
    case RTF_CHARACTER: return code.count == 0 || unicodeCharacter(code.value[0]);
    case RTF_RAW: return character(code.text[0][0]);
    case RTF_SCRIPT:
      if (state.discarding) return 1;
      if (!content() || !put(e.word)) return 0;
      state.paragraph.scripts++;
      return 1;
    case RTF_SCRIPT_END:
      if (p.scripts == 0 || state.discarding) return 1;
      p.scripts--;
      return put("}");
    case RTF_HEADER: return header(e.word);
    case RTF_HEADER_END: return headerEnd();
    case RTF_HEADER_EMPTY: state.discardNext = true; return 1;
    case RTF_FOOTNOTE: return footnote();
    case RTF_FOOTNOTE_END: return state.place != PLACE_NOTE || leaveGroup("}");
    case RTF_FONT: return font();
    default:  // RTF_QUIET
      return 1;
  }
}

// One code whose ESC has been read.
// The most common codes read straight from the input buffer when they
// stand whole in it: a handled code without parameters (ESC GS name RS) and
// a UCS code of a few digits. 1 when taken (the action's result in *ok),
// else 0 with nothing read.
int quickCode(int *ok) {
  const uint8_t *in = inputNext;
  long avail = inputLimit - in;
  if (avail < 5 || in[0] != CTL_GS) return 0;
  if (in[4] == CTL_RS) {
    int number = codeNumber(in + 1);
    const Entry &e = ENTRIES[number > 0 ? number : 0];
    // WWW's byte is no parameter: an RS there is the byte it carries.
    if (e.action == RTF_UNHANDLED || number == CODE_WWW) return 0;
    std::memcpy(code.name, in + 1, CODE_NAME_LENGTH);
    code.number = number;
    code.count = 0;
    code.trailing = false;
    inputNext += 5;
    *ok = applyAction(e);
    return 1;
  }
  if (in[1] != 'U' || in[2] != 'C' || in[3] != 'S') return 0;
  int digits = 0;
  long value = 0;
  while (4 + digits < avail && digits < 7 && in[4 + digits] >= '0' && in[4 + digits] <= '9')
    value = value * 10 + (in[4 + digits++] - '0');
  if (digits == 0 || 6 + digits > avail || in[4 + digits] != CTL_US || in[5 + digits] != CTL_RS)
    return 0;
  std::memcpy(code.name, in + 1, CODE_NAME_LENGTH);
  code.number = CODE_UCS;
  code.count = 1;
  code.trailing = false;
  code.length[0] = digits;
  code.value[0] = static_cast<int>(value);
  std::memcpy(code.text[0], in + 4, static_cast<size_t>(digits));
  inputNext += 6 + digits;
  *ok = unicodeCharacter(value);
  return 1;
}

int handleCode() {
  int ok;
  if (quickCode(&ok)) return ok;
  if (!scanCodeName(&code)) return 0;
  const Entry &e = ENTRIES[code.number > 0 ? code.number : 0];
  if (e.action == RTF_UNHANDLED) return unhandledCode();
  return scanCodeParameters(&code, nullptr) && applyAction(e);
}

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
  state.left = state.docLeft = DEFAULT_LEFT;
  state.right = state.docRight = DEFAULT_RIGHT;
  char path[4096];
  if (moduleHostPath(intermediateName, path, sizeof path)) rtfwGatherFonts(path);
  if (!writeHeader()) return 0;
  for (;;) {
    copyTextRun();
    uint8_t c;
    if (!readInputByte(&c)) {
      if (moduleExitCode != 0) return 0;
      break;
    }
    int ok;
    if (c == CTL_ESC)
      ok = handleCode();
    else if (c >= 0x20)
      ok = character(c);
    else
      ok = leftOutByte(c);
    if (!ok) return 0;
  }
  if (!writeEnd()) return 0;
  if (state.dropped) moduleDroppedCharacters = 1;
  return 1;
}
