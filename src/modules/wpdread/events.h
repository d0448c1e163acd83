// The document events of a WordPerfect document as libwpd reports them
// (modules/wpdread/wpdparse.h turns its calls into these), written as the
// intermediate document file: text and characters, character attributes and
// fonts, paragraphs with their alignment, indents and tab stops, page
// margins and breaks, headers, footers, notes and tables.
//
// Events do not return a result: the first failed write is kept in
// moduleExitCode and every event after it does nothing.
#pragma once

#include <cstdint>

constexpr int WPD_FONT_BYTES = 64;    // a font name and its NUL; longer names are cut
constexpr int WPD_MAX_TABS = 64;      // tab stops of one paragraph kept
constexpr int WPD_TAB_COLUMNS = 160;  // the columns a tab map of the intermediate file holds
constexpr int WPD_TAB_WIDTH = 5;      // columns between the default tab stops (half an inch)
constexpr int WPD_MAX_SPACING = 10;   // lines of spacing the intermediate file carries

// Character attributes of a run of text, in the order their codes nest:
// the scripts last, as they enclose text.
enum WpdAttribute {
  WPD_BOLD,
  WPD_ITALIC,
  WPD_UNDERLINE,
  WPD_DOUBLE_UNDERLINE,
  WPD_STRIKE,
  WPD_SUPERSCRIPT,
  WPD_SUBSCRIPT,
  WPD_ATTRIBUTE_COUNT,
};

// A span: the attributes and the font of the text that follows.
struct WpdSpan {
  bool on[WPD_ATTRIBUTE_COUNT];
  char font[WPD_FONT_BYTES];  // UTF-8; "" keeps the font there is
};

enum WpdAlign { WPD_ALIGN_LEFT, WPD_ALIGN_CENTRE, WPD_ALIGN_RIGHT };

// A paragraph. Distances are in columns of a tenth of an inch, as the
// intermediate file counts them: the indents from the page margins, the tab
// stops from the paragraph's left indent.
struct WpdParagraph {
  int align;
  int indentLeft;
  int indentRight;
  int firstLine;  // the first line's indent beyond indentLeft (tabs stand for it)
  int spacing;    // lines of spacing, 1 for single
  bool pageBefore;
  int tabCount;  // -1: the paragraph names no tab stops
  int tabs[WPD_MAX_TABS];
};

// The page of a page span: its margins as columns from the paper's left
// edge (left margin, and the column where the right margin begins).
struct WpdPage {
  int left;
  int right;
};

enum WpdOccurrence { WPD_EVERY_PAGE, WPD_ODD_PAGES, WPD_EVEN_PAGES, WPD_FIRST_PAGE };

// Starts a document: the DID code with sourceFormat. Resets every state.
void wpdStart(int sourceFormat);
// Ends the document: what is still open is closed. 1, or 0 with the exit
// code of the first failure; frees what the events held.
int wpdFinish();

void wpdPageSpan(const WpdPage *page);
void wpdParagraphOpen(const WpdParagraph *paragraph);
void wpdParagraphClose();
void wpdSpanOpen(const WpdSpan *span);
void wpdSpanClose();

// UTF-8 text: characters 20h-7Eh as text, every other character as a UCS
// code with its value; a control character or a byte that is no UTF-8 is
// left out and marks the run as not exact (moduleDroppedCharacters).
void wpdText(const char *utf8, long length);
void wpdTab();
void wpdSpace();
void wpdLineBreak();
void wpdPageNumber();

// A header or footer: its text until wpdHeaderClose. One whose text is that
// of the last one of its kind and occurrence is not written again.
void wpdHeaderOpen(bool footer, int occurrence);
void wpdHeaderClose();
// A footnote or endnote (the intermediate file has one note code for both).
void wpdNoteOpen(int number);
void wpdNoteClose();

// A table: each row a line, its cells separated by tabs.
void wpdTableOpen();
void wpdTableClose();
void wpdRowOpen();
void wpdRowClose();
void wpdCellOpen();
void wpdCellClose();
void wpdCoveredCell();

// Something of the document the intermediate file cannot carry (a picture,
// an equation, a field other than the page number): the run ends with 12.
void wpdLeftOut();

// Content that is no text of the document (comments): nothing of it is
// written until the matching wpdHiddenClose.
void wpdHiddenOpen();
void wpdHiddenClose();
