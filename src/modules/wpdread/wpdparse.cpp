/*
 * Checks that a document in memory is one libwpd can open, then has libwpd parse it and turns its
 * callbacks into document events. The properties of a callback arrive as a list of named values;
 * the helpers reduce them to the plain structs the events take, with distances as whole columns.
 * EventInterface holds no state, so the events follow the order of libwpd's calls exactly.
 * wpdStart has to come before the parse, and the caller closes the sequence with wpdFinish.
 */
#include "modules/wpdread/wpdparse.h"

#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>
#include <libwpd/libwpd.h>

#include <cmath>
#include <cstring>

#include "modules/wpdread/events.h"

namespace {

using librevenge::RVNGProperty;
using librevenge::RVNGPropertyList;
using librevenge::RVNGString;

// A distance property in inches (0 when it is missing).
double inches(const RVNGPropertyList &list, const char *name) {
  // A point is 1/72 inch and a twip 1/1440, so 36 points give 0.5 inch, which columns() makes 5. A
  // value in another unit, such as a percentage, is no distance and counts as 0.
  const RVNGProperty *p = list[name];
  if (p == nullptr) return 0;
  switch (p->getUnit()) {
    case librevenge::RVNG_POINT: return p->getDouble() / 72;
    case librevenge::RVNG_TWIP: return p->getDouble() / 1440;
    case librevenge::RVNG_INCH: return p->getDouble();
    default: return 0;
  }
}

// Inches as columns of a tenth of an inch.
int columns(double value) { return static_cast<int>(std::lround(value * 10)); }

// 1 when the property is there and its text is text.
bool is(const RVNGPropertyList &list, const char *name, const char *text) {
  const RVNGProperty *p = list[name];
  return p != nullptr && std::strcmp(p->getStr().cstr(), text) == 0;
}

// A line (underline, strike-out) is drawn when its type or style says so.
bool lined(const RVNGPropertyList &list, const char *type, const char *style) {
  // The type decides alone when it is present: "none" there means no line, whatever the style
  // says. The style is asked only when the type is missing.
  if (list[type] != nullptr) return !is(list, type, "none");
  return list[style] != nullptr && !is(list, style, "none");
}

// The span starts zeroed, so an attribute the list does not name is off and a missing font name
// leaves "", which keeps the current font.
WpdSpan spanOf(const RVNGPropertyList &list) {
  WpdSpan s{};
  s.on[WPD_BOLD] = is(list, "fo:font-weight", "bold");
  s.on[WPD_ITALIC] = is(list, "fo:font-style", "italic");
  bool underline = lined(list, "style:text-underline-type", "style:text-underline-style");
  bool doubled = is(list, "style:text-underline-type", "double");
  // Single and double underline exclude each other: a "double" type also counts as lined, so it is
  // taken out here.
  s.on[WPD_UNDERLINE] = underline && !doubled;
  s.on[WPD_DOUBLE_UNDERLINE] = doubled;
  s.on[WPD_STRIKE] = lined(list, "style:text-line-through-type", "style:text-line-through-style");
  if (const RVNGProperty *p = list["style:text-position"]) {
    RVNGString position = p->getStr();
    const char *text = position.cstr();
    // The position is a word or a signed percentage of the shift: "super 58%" and "33% 58%" raise
    // the text, "sub 58%" and "-33% 58%" lower it, and "0% 100%" sets neither.
    s.on[WPD_SUPERSCRIPT] =
        std::strncmp(text, "super", 5) == 0 || (text[0] >= '1' && text[0] <= '9');
    s.on[WPD_SUBSCRIPT] = std::strncmp(text, "sub", 3) == 0 || text[0] == '-';
  }
  if (const RVNGProperty *p = list["style:font-name"]) {
    std::strncpy(s.font, p->getStr().cstr(), WPD_FONT_BYTES - 1);
    // strncpy writes no NUL when the name fills the 63 bytes it may copy.
    s.font[WPD_FONT_BYTES - 1] = 0;
  }
  return s;
}

WpdParagraph paragraphOf(const RVNGPropertyList &list) {
  WpdParagraph p{};
  // Any other alignment, or none, stays at the zeroed WPD_ALIGN_LEFT.
  if (is(list, "fo:text-align", "center")) p.align = WPD_ALIGN_CENTRE;
  if (is(list, "fo:text-align", "end") || is(list, "fo:text-align", "right"))
    p.align = WPD_ALIGN_RIGHT;
  p.indentLeft = columns(inches(list, "fo:margin-left"));
  p.indentRight = columns(inches(list, "fo:margin-right"));
  // A hanging indent comes out negative: -0.5 inch gives -5.
  p.firstLine = columns(inches(list, "fo:text-indent"));
  p.spacing = 1;
  // The value is a factor rounded to whole lines, so 1.5 becomes 2. A line height in any other
  // unit is a distance and leaves single spacing.
  if (const RVNGProperty *height = list["fo:line-height"])
    if (height->getUnit() == librevenge::RVNG_PERCENT)  // 1.0 for single spacing
      p.spacing = static_cast<int>(std::lround(height->getDouble()));
  p.pageBefore = is(list, "fo:break-before", "page");
  // An absent list stays at -1, while a list that is there but empty gives 0; the event can tell
  // the two apart.
  p.tabCount = -1;
  if (const librevenge::RVNGPropertyListVector *tabs = list.child("style:tab-stops")) {
    p.tabCount = 0;
    // The bound keeps writes inside tabs; stops after the first WPD_MAX_TABS are ignored.
    for (unsigned long i = 0; i < tabs->count() && p.tabCount < WPD_MAX_TABS; i++)
      p.tabs[p.tabCount++] = columns(inches((*tabs)[i], "style:position"));
  }
  return p;
}

// A missing or unknown occurrence falls back to every page.
int occurrenceOf(const RVNGPropertyList &list) {
  if (is(list, "librevenge:occurrence", "odd")) return WPD_ODD_PAGES;
  if (is(list, "librevenge:occurrence", "even")) return WPD_EVEN_PAGES;
  if (is(list, "librevenge:occurrence", "first")) return WPD_FIRST_PAGE;
  return WPD_EVERY_PAGE;
}

// libwpd's calls, each passed on as its document event.
class EventInterface : public librevenge::RVNGTextInterface {
 public:
  // The base class declares its callbacks pure virtual, so even those with nothing to pass on need
  // an empty body here, or the class could not be instantiated.
  void setDocumentMetaData(const RVNGPropertyList &) override {}
  void startDocument(const RVNGPropertyList &) override {}
  void endDocument() override {}
  void definePageStyle(const RVNGPropertyList &) override {}
  void defineEmbeddedFont(const RVNGPropertyList &) override {}
  void openPageSpan(const RVNGPropertyList &list) override {
    // Without a page width, 8.5 inches is assumed. The right margin is turned into a column
    // counted from the left edge: with 1 inch margins the page becomes left 10, right 75.
    double width = list["fo:page-width"] != nullptr ? inches(list, "fo:page-width") : 8.5;
    WpdPage page = {columns(inches(list, "fo:margin-left")),
                    columns(width - inches(list, "fo:margin-right"))};
    wpdPageSpan(&page);
  }
  void closePageSpan() override {}
  void openHeader(const RVNGPropertyList &list) override {
    wpdHeaderOpen(false, occurrenceOf(list));
  }
  // Headers and footers share one close event; only the flag given on opening tells them apart.
  void closeHeader() override { wpdHeaderClose(); }
  void openFooter(const RVNGPropertyList &list) override {
    wpdHeaderOpen(true, occurrenceOf(list));
  }
  void closeFooter() override { wpdHeaderClose(); }
  void defineParagraphStyle(const RVNGPropertyList &) override {}
  void openParagraph(const RVNGPropertyList &list) override {
    WpdParagraph p = paragraphOf(list);
    wpdParagraphOpen(&p);
  }
  void closeParagraph() override { wpdParagraphClose(); }
  void defineCharacterStyle(const RVNGPropertyList &) override {}
  void openSpan(const RVNGPropertyList &list) override {
    WpdSpan s = spanOf(list);
    wpdSpanOpen(&s);
  }
  void closeSpan() override { wpdSpanClose(); }
  // Only the link itself is ignored: its text still arrives through insertText and is written as
  // ordinary text.
  void openLink(const RVNGPropertyList &) override {}
  void closeLink() override {}
  void defineSectionStyle(const RVNGPropertyList &) override {}
  void openSection(const RVNGPropertyList &) override {}
  void closeSection() override {}
  void insertTab() override { wpdTab(); }
  void insertSpace() override { wpdSpace(); }
  // size() counts bytes, as wpdText needs; len() would count characters and cut text with
  // multi-byte ones short.
  void insertText(const RVNGString &text) override { wpdText(text.cstr(), text.size()); }
  void insertLineBreak() override { wpdLineBreak(); }
  void insertField(const RVNGPropertyList &list) override {
    if (is(list, "librevenge:field-type", "text:page-number"))
      wpdPageNumber();
    else
      wpdLeftOut();
  }
  void openOrderedListLevel(const RVNGPropertyList &) override {}
  void openUnorderedListLevel(const RVNGPropertyList &) override {}
  void closeOrderedListLevel() override {}
  void closeUnorderedListLevel() override {}
  // A list element is written as a plain paragraph with its own indents; the list levels around it
  // are ignored, so no bullet or number is produced from them.
  void openListElement(const RVNGPropertyList &list) override { openParagraph(list); }
  void closeListElement() override { wpdParagraphClose(); }
  void openFootnote(const RVNGPropertyList &list) override { openNote(list); }
  void closeFootnote() override { wpdNoteClose(); }
  void openEndnote(const RVNGPropertyList &list) override { openNote(list); }
  void closeEndnote() override { wpdNoteClose(); }
  void openComment(const RVNGPropertyList &) override { wpdHiddenOpen(); }
  void closeComment() override { wpdHiddenClose(); }
  void openTextBox(const RVNGPropertyList &) override {}
  void closeTextBox() override {}
  void openTable(const RVNGPropertyList &) override { wpdTableOpen(); }
  void openTableRow(const RVNGPropertyList &) override { wpdRowOpen(); }
  void closeTableRow() override { wpdRowClose(); }
  void openTableCell(const RVNGPropertyList &) override { wpdCellOpen(); }
  void closeTableCell() override { wpdCellClose(); }
  void insertCoveredTableCell(const RVNGPropertyList &) override { wpdCoveredCell(); }
  void closeTable() override { wpdTableClose(); }
  void openFrame(const RVNGPropertyList &) override {}
  void closeFrame() override {}
  void insertBinaryObject(const RVNGPropertyList &) override { wpdLeftOut(); }
  void insertEquation(const RVNGPropertyList &) override { wpdLeftOut(); }
  void openGroup(const RVNGPropertyList &) override {}
  void closeGroup() override {}
  void defineGraphicStyle(const RVNGPropertyList &) override {}
  void drawRectangle(const RVNGPropertyList &) override { wpdLeftOut(); }
  void drawEllipse(const RVNGPropertyList &) override { wpdLeftOut(); }
  void drawPolygon(const RVNGPropertyList &) override { wpdLeftOut(); }
  void drawPolyline(const RVNGPropertyList &) override { wpdLeftOut(); }
  void drawPath(const RVNGPropertyList &) override { wpdLeftOut(); }
  void drawConnector(const RVNGPropertyList &) override { wpdLeftOut(); }

 private:
  static void openNote(const RVNGPropertyList &list) {
    // A note without a number is reported as 0.
    const RVNGProperty *n = list["librevenge:number"];
    wpdNoteOpen(n != nullptr ? n->getInt() : 0);
  }
};

}  // namespace

int wpdParse(const uint8_t *data, long size, int sourceFormat) {
  // This must precede the cast to unsigned below, which would turn a negative size into a huge
  // one.
  if (size <= 0) return WPD_NOT_WORDPERFECT;
  librevenge::RVNGStringStream stream(data, static_cast<unsigned int>(size));
  libwpd::WPDConfidence confidence;
  try {
    // The format check runs before any event, so a document refused here, or one that makes libwpd
    // throw, produces none.
    confidence = libwpd::WPDocument::isFileFormatSupported(&stream);
  } catch (...) {
    return WPD_NOT_WORDPERFECT;
  }
  if (confidence == libwpd::WPD_CONFIDENCE_NONE) return WPD_NOT_WORDPERFECT;
  // What remains between none and excellent are the encryption levels. Those libwpd could decrypt
  // are refused as well, since no password is at hand.
  if (confidence != libwpd::WPD_CONFIDENCE_EXCELLENT) return WPD_ENCRYPTED;
  // The format check has moved the read position, and the parse has to begin at the first byte.
  stream.seek(0, librevenge::RVNG_SEEK_SET);
  EventInterface events;
  wpdStart(sourceFormat);
  // libwpd is C++: what it throws (no memory for what a broken document
  // claims) ends here, as a document it could not read.
  try {
    // The null pointer is the password argument. Events sent before a failure are not taken back;
    // the caller's wpdFinish closes what they left open.
    libwpd::WPDResult result = libwpd::WPDocument::parse(&stream, &events, nullptr);
    return result == libwpd::WPD_OK ? WPD_PARSED : WPD_BROKEN;
  } catch (...) {
    return WPD_BROKEN;
  }
}
