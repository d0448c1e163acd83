#include "modules/wpdread/events.h"

#include <cstring>

#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/output.h"
#include "modules/common/utf8.h"
#include "platform/codepage.h"
#include "platform/modmemory.h"

namespace {

constexpr int TAB_MAP_BYTES = WPD_TAB_COLUMNS / 8;
constexpr int HEADER_KINDS = 2;  // header, footer
constexpr int OCCURRENCES = 4;
constexpr long CAPTURE_START = 1024;
constexpr int HEADER_SPACING = 3;  // the lines between a header and the text, halved
constexpr int ALIGN_PARAMETERS = 3;

// The codes that begin and end each attribute, in WpdAttribute order.
struct AttributeCodes {
  int begin;
  int end;
};
constexpr AttributeCodes ATTRIBUTE_CODES[WPD_ATTRIBUTE_COUNT] = {
    {CODE_BBT, CODE_EBT}, {CODE_ITO, CODE_ITF}, {CODE_BUL, CODE_EUL}, {CODE_BDU, CODE_EDU},
    {CODE_BSO, CODE_ESO}, {CODE_SPS, CODE_EPS}, {CODE_SBS, CODE_EBS},
};
constexpr int FIRST_SCRIPT = WPD_SUPERSCRIPT;

enum Group { GROUP_BODY, GROUP_HEADER, GROUP_NOTE };

// Attributes and font: those the spans ask for, and those the codes written
// so far have set.
struct Look {
  bool on[WPD_ATTRIBUTE_COUNT];
  char font[WPD_FONT_BYTES];
};

// Bytes kept in memory: a header being collected, or the last header of a kind.
struct Bytes {
  uint8_t *data;
  long length;
  long capacity;
};

struct EventState {
  bool started;
  Look wanted;
  Look written;
  Look bodyWanted;  // the body's while a header or note is written
  int group;
  int groupDepth;       // headers and notes open (inside one another only in odd documents)
  int groupParagraphs;  // paragraphs begun in the header or note
  bool headerFooter;
  int headerOccurrence;
  WpdParagraph paragraph;
  int tableDepth;
  int rowCells;
  int cellParagraphs;
  bool pageSet;
  int pageLeft, pageRight;
  bool tabMap[WPD_TAB_COLUMNS];
  int spacing;  // lines of spacing written last
  int hidden;
  bool capturing;
  bool dropped;
};

EventState state;
Bytes capture;
Bytes lastHeaders[HEADER_KINDS][OCCURRENCES];

inline bool failed() { return moduleExitCode != 0; }

void freeBytes(Bytes *b) {
  modMemoryGive(b->data);
  *b = Bytes{};
}

int appendBytes(Bytes *b, const uint8_t *bytes, long count) {
  if (b->length + count > b->capacity) {
    long grown = b->capacity == 0 ? CAPTURE_START : b->capacity * 2;
    while (grown < b->length + count) grown *= 2;
    auto *bigger = static_cast<uint8_t *>(modMemoryTake(grown));
    if (bigger == nullptr) return moduleFail(EXIT_MEMORY);
    if (b->length > 0) std::memcpy(bigger, b->data, static_cast<size_t>(b->length));
    modMemoryGive(b->data);
    b->data = bigger;
    b->capacity = grown;
  }
  std::memcpy(b->data + b->length, bytes, static_cast<size_t>(count));
  b->length += count;
  return 1;
}

// Every byte of the intermediate file goes through here: into the header
// being collected, or into the output.
void put(const uint8_t *bytes, long count) {
  if (failed() || count == 0) return;
  if (state.capturing)
    appendBytes(&capture, bytes, count);
  else
    writeOutputBytes(bytes, static_cast<int>(count));
}

inline void putByte(uint8_t byte) { put(&byte, 1); }

void codeStart(int number) {
  const char *name = codeName(number);
  const uint8_t start[5] = {CTL_ESC, CTL_GS, static_cast<uint8_t>(name[0]),
                            static_cast<uint8_t>(name[1]), static_cast<uint8_t>(name[2])};
  put(start, 5);
}

void decimal(int value) {
  uint8_t text[12];
  int n = formatDecimal(text, value);
  text[n++] = CTL_US;
  put(text, n);
}

void hex(int value) {
  uint8_t text[3];
  formatHexByte(text, value);
  text[2] = CTL_US;
  put(text, 3);
}

inline void codeEnd() { putByte(CTL_RS); }

void code(int number) {
  codeStart(number);
  codeEnd();
}

void unicodeCharacter(uint32_t value) {
  codeStart(CODE_UCS);
  decimal(static_cast<int>(value));
  codeEnd();
}

// The scripts written are closed (they enclose text, so nothing may change
// inside them that should outlast them).
void closeScripts() {
  for (int i = WPD_ATTRIBUTE_COUNT - 1; i >= FIRST_SCRIPT; i--)
    if (state.written.on[i]) {
      code(ATTRIBUTE_CODES[i].end);
      state.written.on[i] = false;
    }
}

// Writes the codes that make the written attributes and font those wanted,
// before text is written.
void sync() {
  Look &w = state.written;
  const Look &want = state.wanted;
  bool fontChange = want.font[0] != 0 && std::strcmp(want.font, w.font) != 0;
  bool plainChange = false;
  for (int i = 0; i < FIRST_SCRIPT; i++) plainChange = plainChange || want.on[i] != w.on[i];
  if (fontChange || plainChange) closeScripts();
  for (int i = WPD_ATTRIBUTE_COUNT - 1; i >= FIRST_SCRIPT; i--)
    if (w.on[i] && !want.on[i]) {
      code(ATTRIBUTE_CODES[i].end);
      w.on[i] = false;
    }
  for (int i = 0; i < FIRST_SCRIPT; i++)
    if (w.on[i] != want.on[i]) {
      code(want.on[i] ? ATTRIBUTE_CODES[i].begin : ATTRIBUTE_CODES[i].end);
      w.on[i] = want.on[i];
    }
  if (fontChange) {
    codeStart(CODE_SFT);
    put(reinterpret_cast<const uint8_t *>(want.font), static_cast<long>(std::strlen(want.font)));
    putByte(CTL_US);
    codeEnd();
    std::memcpy(w.font, want.font, sizeof w.font);
  }
  for (int i = FIRST_SCRIPT; i < WPD_ATTRIBUTE_COUNT; i++)
    if (want.on[i] && !w.on[i]) {
      code(ATTRIBUTE_CODES[i].begin);
      w.on[i] = true;
    }
}

// Every attribute written is ended, for a header or note to begin (or end)
// with none; the font is written again after it.
void endAttributes() {
  Look wanted = state.wanted;
  state.wanted = Look{};
  sync();
  state.wanted = wanted;
  state.written.font[0] = 0;
}

inline bool inBody() { return state.group == GROUP_BODY && state.tableDepth == 0; }

// CTX or AFR with the three parameters of WordPerfect's function, which
// its readers expect whole; their values carry nothing a writer uses.
void alignCode(int number) {
  codeStart(number);
  for (int i = 0; i < ALIGN_PARAMETERS; i++) decimal(0);
  codeEnd();
}

// The alignment and indents of the paragraph, written at its start and
// again after each line break in it (a hard return ends them).
void paragraphLayout() {
  const WpdParagraph &p = state.paragraph;
  if (p.align == WPD_ALIGN_CENTRE) alignCode(CODE_CTX);
  if (p.align == WPD_ALIGN_RIGHT) alignCode(CODE_AFR);
  if (p.indentLeft > 0 || p.indentRight > 0) {
    codeStart(CODE_LRT);
    decimal(p.indentLeft > 0 ? p.indentLeft : 0);
    decimal(p.indentRight > 0 ? p.indentRight : 0);
    codeEnd();
  }
}

// STB when the paragraph's tab stops differ from the map written last: the
// old map, then the new one, 20 hex bytes each.
void paragraphTabs() {
  const WpdParagraph &p = state.paragraph;
  if (p.tabCount < 0) return;
  bool map[WPD_TAB_COLUMNS] = {};
  for (int i = 0; i < p.tabCount && i < WPD_MAX_TABS; i++) {
    int column = state.pageLeft + (p.indentLeft > 0 ? p.indentLeft : 0) + p.tabs[i];
    if (column > 0 && column < WPD_TAB_COLUMNS) map[column] = true;
  }
  if (std::memcmp(map, state.tabMap, sizeof map) == 0) return;
  codeStart(CODE_STB);
  const bool *maps[2] = {state.tabMap, map};
  for (const bool *m : maps)
    for (int b = 0; b < TAB_MAP_BYTES; b++) {
      int bits = 0;
      for (int k = 0; k < 8; k++)
        if (m[b * 8 + k]) bits |= 0x80 >> k;
      hex(bits);
    }
  codeEnd();
  std::memcpy(state.tabMap, map, sizeof map);
}

// RSP when the paragraph's spacing differs from the one written last.
void paragraphSpacing() {
  int lines = state.paragraph.spacing;
  if (lines < 1) lines = 1;
  if (lines > WPD_MAX_SPACING) lines = WPD_MAX_SPACING;
  if (lines == state.spacing) return;
  codeStart(CODE_RSP);
  decimal(state.spacing);
  decimal(lines);
  codeEnd();
  state.spacing = lines;
}

// A first-line indent as the tabs that reach it from the indent, as
// WordPerfect writes it: one per default stop, at least one.
void firstLineIndent() {
  int columns = state.paragraph.firstLine;
  if (columns <= 0) return;
  int tabs = (columns + WPD_TAB_WIDTH / 2) / WPD_TAB_WIDTH;
  for (int i = 0; i < (tabs > 0 ? tabs : 1) && i < WPD_TAB_COLUMNS / WPD_TAB_WIDTH; i++)
    code(CODE_TAB);
}

// A hard return; a centred or flush-right line ends first (ECT, EAT).
void hardReturn() {
  closeScripts();
  if (state.group == GROUP_BODY && state.tableDepth == 0) {
    if (state.paragraph.align == WPD_ALIGN_CENTRE) code(CODE_ECT);
    if (state.paragraph.align == WPD_ALIGN_RIGHT) code(CODE_EAT);
  }
  code(CODE_HNL);
}

// The definition byte of a header or footer: A or B (B for even pages) and
// where it stands.
int headerDefinition(bool footer, int occurrence) {
  static constexpr int WHERE[OCCURRENCES] = {1, 2, 3, 1};
  return (footer ? 2 : 0) + (occurrence == WPD_EVEN_PAGES ? 1 : 0) + (WHERE[occurrence] << 2);
}

// Enters a header or note: the body's attributes end before it.
bool enterGroup(int group) {
  if (state.groupDepth++ > 0) return false;
  endAttributes();
  state.bodyWanted = state.wanted;
  state.wanted = Look{};
  state.group = group;
  state.groupParagraphs = 0;
  return true;
}

bool leaveGroup() {
  if (state.groupDepth == 0 || --state.groupDepth > 0) return false;
  endAttributes();
  state.wanted = state.bodyWanted;
  state.group = GROUP_BODY;
  return true;
}

// A header whose bytes are those of the last one of its kind and occurrence
// is a page span repeating it: it is left out.
void settleHeader() {
  state.capturing = false;
  Bytes &last = lastHeaders[state.headerFooter ? 1 : 0][state.headerOccurrence];
  if (last.length == capture.length &&
      (capture.length == 0 || std::memcmp(last.data, capture.data, capture.length) == 0)) {
    capture.length = 0;
    return;
  }
  put(capture.data, capture.length);
  last.length = 0;
  appendBytes(&last, capture.data, capture.length);
  capture.length = 0;
}

void releaseBytes() {
  freeBytes(&capture);
  for (auto &kind : lastHeaders)
    for (Bytes &b : kind) freeBytes(&b);
  state.capturing = false;
}

// A font name (UTF-8) as the text of an SFT code: its characters in code
// page 437, those it lacks and control characters left out. 1 when a name
// is left.
int fontName(const char *utf8, char *out) {
  const auto *in = reinterpret_cast<const uint8_t *>(utf8);
  int length = 0;
  while (length < WPD_FONT_BYTES - 1 && utf8[length] != 0) length++;
  int n = 0;
  for (int i = 0; i < length;) {
    uint32_t value = 0;
    int step = utf8Decode(in + i, length - i, &value);
    i += step > 0 ? step : 1;
    uint8_t c = step == 0                       ? 0
                : value >= 0x20 && value < 0x7F ? static_cast<uint8_t>(value)
                                                : cp437FromUnicode(value);
    if (c >= 0x20 && c != 0x7F) out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  return n > 0;
}

}  // namespace

void wpdStart(int sourceFormat) {
  releaseBytes();
  state = EventState{};
  state.started = true;
  state.pageLeft = 10;
  state.pageRight = 74;
  state.spacing = 1;
  codeStart(CODE_DID);
  decimal(sourceFormat);
  codeEnd();
}

int wpdFinish() {
  if (state.started && !failed()) {
    while (state.groupDepth > 0) {
      if (state.group == GROUP_HEADER && state.groupDepth == 1) {
        wpdHeaderClose();
      } else if (state.group == GROUP_NOTE && state.groupDepth == 1) {
        wpdNoteClose();
      } else {
        state.groupDepth--;
      }
    }
    state.wanted = Look{};
    sync();
    if (state.dropped) moduleDroppedCharacters = 1;
  }
  releaseBytes();
  state.started = false;
  return !failed();
}

void wpdPageSpan(const WpdPage *page) {
  if (failed() || state.hidden || !inBody()) return;
  if (page->right <= page->left || page->left < 0) return;
  if (state.pageSet && page->left == state.pageLeft && page->right == state.pageRight) return;
  codeStart(CODE_RSM);
  decimal(state.pageSet ? state.pageLeft : 0);
  decimal(state.pageSet ? state.pageRight : 0);
  decimal(page->left);
  decimal(page->right);
  codeEnd();
  state.pageSet = true;
  state.pageLeft = page->left;
  state.pageRight = page->right;
}

void wpdParagraphOpen(const WpdParagraph *paragraph) {
  if (failed() || state.hidden) return;
  if (state.tableDepth > 0) {
    if (state.cellParagraphs++ > 0) putByte(' ');
    return;
  }
  state.paragraph = *paragraph;
  if (state.group != GROUP_BODY) {
    if (state.groupParagraphs++ > 0) hardReturn();
    return;
  }
  if (paragraph->pageBefore) {
    closeScripts();
    code(CODE_HNP);
  }
  paragraphTabs();
  paragraphSpacing();
  paragraphLayout();
  firstLineIndent();
}

void wpdParagraphClose() {
  if (failed() || state.hidden || !inBody()) return;
  hardReturn();
}

void wpdSpanOpen(const WpdSpan *span) {
  if (failed() || state.hidden) return;
  std::memcpy(state.wanted.on, span->on, sizeof state.wanted.on);
  char font[WPD_FONT_BYTES];
  if (fontName(span->font, font)) std::memcpy(state.wanted.font, font, sizeof font);
}

void wpdSpanClose() {
  if (failed() || state.hidden) return;
  std::memset(state.wanted.on, 0, sizeof state.wanted.on);
}

void wpdText(const char *utf8, long length) {
  if (failed() || state.hidden) return;
  sync();
  const auto *text = reinterpret_cast<const uint8_t *>(utf8);
  long i = 0;
  while (i < length && !failed()) {
    long run = i;
    while (run < length && text[run] >= 0x20 && text[run] < 0x7F) run++;
    put(text + i, run - i);
    i = run;
    if (i == length) break;
    uint32_t value = 0;
    long left = length - i;
    int n = utf8Decode(text + i, left < UTF8_MAX_BYTES ? static_cast<int>(left) : UTF8_MAX_BYTES,
                       &value);
    i += n > 0 ? n : 1;
    if (n == 0 || value < 0x20 || (value >= 0x7F && value <= 0x9F)) {
      if (n > 0 && value == '\t') {
        code(CODE_TAB);
      } else if (n > 0 && (value == '\n' || value == '\r')) {
        wpdLineBreak();
        sync();
      } else {
        state.dropped = true;
      }
      continue;
    }
    unicodeCharacter(value);
  }
}

void wpdTab() {
  if (failed() || state.hidden) return;
  sync();
  code(CODE_TAB);
}

void wpdSpace() {
  if (failed() || state.hidden) return;
  sync();
  putByte(' ');
}

void wpdLineBreak() {
  if (failed() || state.hidden) return;
  if (state.tableDepth > 0) {
    putByte(' ');
  } else if (state.group != GROUP_BODY) {
    hardReturn();
  } else {
    hardReturn();
    paragraphLayout();
  }
}

void wpdPageNumber() {
  if (failed() || state.hidden) return;
  sync();
  putByte('#');  // the page number, in header and footer text
}

void wpdHeaderOpen(bool footer, int occurrence) {
  if (failed() || state.hidden || !enterGroup(GROUP_HEADER)) return;
  state.headerFooter = footer;
  state.headerOccurrence = occurrence >= 0 && occurrence < OCCURRENCES ? occurrence : 0;
  state.capturing = true;
  capture.length = 0;
  codeStart(footer ? CODE_HF1 : CODE_HF2);
  hex(headerDefinition(footer, state.headerOccurrence));
  decimal(HEADER_SPACING);
  decimal(state.pageLeft);
  decimal(state.pageRight);
  decimal(0);
  put(reinterpret_cast<const uint8_t *>(footer ? "64" : "02"), 2);
  putByte(CTL_US);
  codeEnd();
}

void wpdHeaderClose() {
  if (failed() || state.hidden || state.group != GROUP_HEADER || !leaveGroup()) return;
  codeStart(CODE_HFX);
  decimal(HEADER_SPACING);
  hex(headerDefinition(state.headerFooter, state.headerOccurrence));
  codeEnd();
  settleHeader();
}

void wpdNoteOpen(int number) {
  if (failed() || state.hidden || !enterGroup(GROUP_NOTE)) return;
  codeStart(CODE_FTN);
  decimal(number);
  decimal(0);
  decimal(0);
  decimal(0);
  codeEnd();
}

void wpdNoteClose() {
  if (failed() || state.hidden || state.group != GROUP_NOTE || !leaveGroup()) return;
  code(CODE_EFT);
}

void wpdTableOpen() {
  if (failed() || state.hidden) return;
  if (state.tableDepth++ == 0) closeScripts();
}

void wpdTableClose() {
  if (failed() || state.hidden || state.tableDepth == 0) return;
  state.tableDepth--;
}

void wpdRowOpen() {
  if (failed() || state.hidden) return;
  if (state.tableDepth == 1) state.rowCells = 0;
}

void wpdRowClose() {
  if (failed() || state.hidden) return;
  if (state.tableDepth == 1)
    hardReturn();
  else if (state.tableDepth > 1)
    putByte(' ');
}

void wpdCellOpen() {
  if (failed() || state.hidden) return;
  if (state.tableDepth == 1) {
    if (state.rowCells++ > 0) wpdTab();
    state.cellParagraphs = 0;
  } else if (state.tableDepth > 1) {
    putByte(' ');
  }
}

void wpdCellClose() {}

void wpdCoveredCell() {
  if (failed() || state.hidden) return;
  if (state.tableDepth == 1 && state.rowCells++ > 0) wpdTab();
}

void wpdHiddenOpen() { state.hidden++; }

void wpdHiddenClose() {
  if (state.hidden > 0) state.hidden--;
}

void wpdLeftOut() { state.dropped = true; }
