// wpdread: WordPerfect documents of every version through libwpd into the
// intermediate file. The document events on their own (attributes, fonts,
// paragraphs, headers, notes, tables), then whole documents: written by
// wp3write and read back, and the real ones of wp2latex.
#include <cstring>

#include "modules/wpdread/events.h"
#include "wpd_support.h"

using namespace wpdtest;

namespace {

// Lets a test call the wpd event functions directly, with no WordPerfect document behind them,
// next to the whole-document runs inherited from WpdFolder.
class WpdRead : public WpdFolder {
 protected:
  // The events of script, run as a FROM module's conversion: the
  // intermediate file they write.
  static std::string eventsWrite(void (*script)(), int *exitCode = nullptr) {
    // The run is given DOC as its input, but the conversion below takes all its content from the
    // script, so an empty file will do.
    writeFile("DOC", "");
    // The lambda handed to run captures nothing, so the script reaches it through this static
    // member, which must be set before run is called.
    currentScript = script;
    // The script runs between wpdStart and wpdFinish, and wpdFinish's result is the conversion's
    // result. "/N" has to be among the options: with "/B" alone wpdread ends with EXIT_ARGUMENTS.
    int code = run("wpdread", MODULE_FROM,
                   [] {
                     wpdStart(WPDR_SOURCE_FORMAT);
                     currentScript();
                     return wpdFinish();
                   },
                   "DOC", {"/N", "/B"});
    if (exitCode != nullptr) *exitCode = code;
    // Unlike readWpd this does not ask whether the file exists, so it suits only scripts whose run
    // leaves an intermediate file.
    return readFile("QVL99INT.TMP");
  }
  static inline void (*currentScript)() = nullptr;
};

// Every intermediate file expected from wpdread begins with this code; the tables of cases leave
// it out and the loops put it in front.
const std::string DID = code("DID", {"13"});
const std::string CTX = code("CTX", {"0", "0", "0"});
const std::string AFR = code("AFR", {"0", "0", "0"});

// WpdSpan s{} clears every attribute and fills font with zeros, so copying at most size - 1 bytes
// leaves it terminated; a longer name is cut. An empty font stands for a span that names none.
WpdSpan span(std::initializer_list<WpdAttribute> on, const char *font = "") {
  WpdSpan s{};
  for (WpdAttribute a : on) s.on[a] = true;
  std::strncpy(s.font, font, sizeof s.font - 1);
  return s;
}

// Bytes go through as they are, malformed UTF-8 included, but strlen ends the text at the first
// zero byte.
void text(const char *t) { wpdText(t, static_cast<long>(std::strlen(t))); }

// The fields in order: alignment, left and right indent, first-line indent, line spacing, page
// break before, number of tab stops, the stops. With -1 as the number no tab map is expected. The
// pointer passed on is to this function's own copy, valid only during the call.
void paragraph(WpdParagraph p = {WPD_ALIGN_LEFT, 0, 0, 0, 1, false, -1, {}}) {
  wpdParagraphOpen(&p);
}

// The span closes right after its text, yet an attribute shared with the next span must not be
// ended and begun again in the output.
void spanned(std::initializer_list<WpdAttribute> on, const char *t, const char *font = "") {
  WpdSpan s = span(on, font);
  wpdSpanOpen(&s);
  text(t);
  wpdSpanClose();
}

// One row of the event tables. script is a plain function pointer, so the lambdas in the tables
// cannot capture anything.
struct EventCase {
  const char *what;
  void (*script)();
  std::string expected;  // after DID
  // EXIT_DROPPED where the script holds something that cannot be carried, otherwise EXIT_OK.
  int exitCode;
};

TEST_F(WpdRead, AttributesFontsAndCharacters) {
  const EventCase cases[] = {
      {"plain paragraphs end with hard returns",
       [] {
         paragraph();
         spanned({}, "one");
         wpdParagraphClose();
         paragraph();
         wpdParagraphClose();
       },
       "one" + code("HNL") + code("HNL"), EXIT_OK},
      {"each attribute begins and ends with its code",
       [] {
         paragraph();
         spanned({WPD_BOLD}, "b");
         spanned({WPD_ITALIC}, "i");
         spanned({WPD_UNDERLINE}, "u");
         spanned({WPD_DOUBLE_UNDERLINE}, "d");
         spanned({WPD_STRIKE}, "s");
         // The plain text brings out ESO before the hard return; without it the end code would
         // follow HNL, as EBT does in the next case.
         spanned({}, ".");
         wpdParagraphClose();
       },
       code("BBT") + "b" + code("EBT") + code("ITO") + "i" + code("ITF") + code("BUL") + "u" +
           code("EUL") + code("BDU") + "d" + code("EDU") + code("BSO") + "s" + code("ESO") + "." +
           code("HNL"),
       EXIT_OK},
      {"an attribute running over spans and paragraphs is written once",
       [] {
         // An attribute ends only when text without it follows or the document finishes. Here
         // nothing plain follows, so EBT comes after the last HNL.
         paragraph();
         spanned({WPD_BOLD}, "a");
         spanned({WPD_BOLD}, "b");
         wpdParagraphClose();
         paragraph();
         spanned({WPD_BOLD}, "c");
         wpdParagraphClose();
       },
       code("BBT") + "ab" + code("HNL") + "c" + code("HNL") + code("EBT"), EXIT_OK},
      {"scripts enclose their text and close before anything changes",
       [] {
         // Scripts are stricter than bold: 2 and 3 are both superscript, but bold begins between
         // them, so EPS comes before BBT and SPS is written again after it. The subscript likewise
         // closes before the hard return.
         paragraph();
         spanned({WPD_SUPERSCRIPT}, "2");
         spanned({WPD_SUPERSCRIPT, WPD_BOLD}, "3");
         spanned({WPD_SUBSCRIPT}, "x");
         wpdParagraphClose();
       },
       code("SPS") + "2" + code("EPS") + code("BBT") + code("SPS") + "3" + code("EPS") +
           code("EBT") + code("SBS") + "x" + code("EBS") + code("HNL"),
       EXIT_OK},
      {"fonts by name, written when they change",
       [] {
         paragraph();
         spanned({}, "a", "Times");
         spanned({}, "b", "Times");
         // No font name means no change: no SFT is written and Times stays in force until Courier.
         spanned({}, "c", "");
         spanned({}, "d", "Courier");
         wpdParagraphClose();
       },
       code("SFT", {"Times"}) + "ab" + "c" + code("SFT", {"Courier"}) + "d" + code("HNL"), EXIT_OK},
      {"characters above 7E as UCS codes, tabs and spaces",
       [] {
         paragraph();
         // C3 A9 is E9h, 233; E2 82 AC is 20ACh, 8364; F0 9F 98 80 is 1F600h, 128512. "~" is 7Eh,
         // the last character written as itself. 7Fh is left out, which alone makes the exit code
         // EXIT_DROPPED.
         text("caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80~\x7F");
         wpdTab();
         wpdSpace();
         text("{\\}");
         wpdParagraphClose();
       },
       "caf" + code("UCS", {"233"}) + " " + code("UCS", {"8364"}) + code("UCS", {"128512"}) + "~" +
           code("TAB") + " {\\}" + code("HNL"),
       EXIT_DROPPED},
      {"bytes that are no UTF-8 and control characters are left out with the warning",
       [] {
         paragraph();
         // The literal is split because a hex escape takes every hex digit after it: "\xC3b" would
         // be one escape. FFh never occurs in UTF-8. C3h opens a two-byte character that "b"
         // cannot continue, so only C3h goes and "b" is kept.
         text(
             "a\xFF\xC3"
             "b\x01"
             "c");
         wpdParagraphClose();
       },
       "abc" + code("HNL"), EXIT_DROPPED},
      {"tab and line end characters inside text",
       [] {
         paragraph();
         // These two control characters have codes of their own, TAB and HNL, so nothing is lost
         // and the exit code stays EXIT_OK.
         text("a\tb\nc");
         wpdParagraphClose();
       },
       "a" + code("TAB") + "b" + code("HNL") + "c" + code("HNL"), EXIT_OK},
      {"a picture is left out with the warning",
       [] {
         paragraph();
         text("x");
         // Writes nothing; its only trace is the exit code.
         wpdLeftOut();
         wpdParagraphClose();
       },
       "x" + code("HNL"), EXIT_DROPPED},
      {"a comment's text is left out",
       [] {
         paragraph();
         text("seen");
         wpdHiddenOpen();
         // The hidden paragraph lies inside an open one. Neither its hard return nor its bold may
         // reach the body, so " too" continues the same line.
         paragraph();
         spanned({WPD_BOLD}, "hidden");
         wpdParagraphClose();
         wpdHiddenClose();
         text(" too");
         wpdParagraphClose();
       },
       "seen too" + code("HNL"), EXIT_OK},
  };
  // EXPECT rather than ASSERT, so one failing case does not hide those after it.
  for (const EventCase &c : cases) {
    int exitCode = -1;
    std::string out = eventsWrite(c.script, &exitCode);
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    EXPECT_EQ(shown(out), shown(DID + c.expected)) << c.what;
  }
}

TEST_F(WpdRead, ParagraphsPagesAndTabs) {
  const EventCase cases[] = {
      {"margins of the page spans, written when they change",
       [] {
         // RSM carries the old margins before the new ones, and the first old pair is 0 and 0. The
         // second, equal span writes nothing; the third gives 10, 75, 15, 70.
         WpdPage page = {10, 75};
         wpdPageSpan(&page);
         wpdPageSpan(&page);
         page = {15, 70};
         wpdPageSpan(&page);
       },
       code("RSM", {"0", "0", "10", "75"}) + code("RSM", {"10", "75", "15", "70"}), EXIT_OK},
      {"centred and flush right with WordPerfect's parameters, again after a line break",
       [] {
         paragraph({WPD_ALIGN_CENTRE, 0, 0, 0, 1, false, -1, {}});
         text("a");
         // Centring does not outlive a line end: ECT comes before the HNL and CTX is written again
         // for "b".
         wpdLineBreak();
         text("b");
         wpdParagraphClose();
         paragraph({WPD_ALIGN_RIGHT, 0, 0, 0, 1, false, -1, {}});
         text("c");
         wpdParagraphClose();
       },
       CTX + "a" + code("ECT") + code("HNL") + CTX + "b" + code("ECT") + code("HNL") + AFR + "c" +
           code("EAT") + code("HNL"),
       EXIT_OK},
      {"indents as LRT, a page break before",
       [] {
         // The page break has to come before the indent, so that LRT applies to the line on the
         // new page.
         paragraph({WPD_ALIGN_LEFT, 5, 3, 0, 1, true, -1, {}});
         text("x");
         wpdParagraphClose();
       },
       code("HNP") + code("LRT", {"5", "3"}) + "x" + code("HNL"), EXIT_OK},
      {"a first-line indent as tabs, one per half inch",
       [] {
         // Five columns make one tab and ten make two; 2 is rounded up to one, and the negative
         // indent gives none.
         for (int columns : {5, 10, 2, -5}) {
           paragraph({WPD_ALIGN_LEFT, 0, 0, columns, 1, false, -1, {}});
           text("x");
           wpdParagraphClose();
         }
       },
       code("TAB") + "x" + code("HNL") + code("TAB") + code("TAB") + "x" + code("HNL") +
           code("TAB") + "x" + code("HNL") + "x" + code("HNL"),
       EXIT_OK},
      {"line spacing, written when it changes",
       [] {
         // RSP holds the old and the new spacing, starting from 1. The second 2 writes nothing,
         // and 30 is held to 10, so the last code is 1, 10.
         for (int lines : {2, 2, 1, 30}) {
           paragraph({WPD_ALIGN_LEFT, 0, 0, 0, lines, false, -1, {}});
           wpdParagraphClose();
         }
       },
       code("RSP", {"1", "2"}) + code("HNL") + code("HNL") + code("RSP", {"2", "1"}) + code("HNL") +
           code("RSP", {"1", "10"}) + code("HNL"),
       EXIT_OK},
      {"tab stops from the indent as a map of columns, written when they change",
       [] {
         // The page span comes first because the map counts columns from the page's edge, so the
         // left margin is part of each stop.
         WpdPage page = {10, 75};
         wpdPageSpan(&page);
         paragraph({WPD_ALIGN_LEFT, 5, 0, 0, 1, false, 2, {10, 300}});
         wpdParagraphClose();
         // Dropping the stop at 300 leaves the map as it was, so STB is not written again, while
         // LRT is written for each paragraph.
         paragraph({WPD_ALIGN_LEFT, 5, 0, 0, 1, false, 1, {10}});
         wpdParagraphClose();
       },
       [] {
         // Column 25 (margin 10, indent 5, stop 10): byte 3, bit 40h; 300 is off the map.
         std::vector<std::string> params(40, "00");
         // The stops go into the second twenty of the forty bytes; the first twenty stay 00 here.
         // Eight columns to a byte, highest bit first: 25 is 3 * 8 + 1, so the second bit of byte
         // 3. Twenty bytes reach column 159, and 10 + 5 + 300 lies beyond.
         params[20 + 3] = "40";
         std::string s = code("RSM", {"0", "0", "10", "75"});
         // The code spelled out: 1Bh 1Dh and the name, each parameter closed by 1Fh, the whole by
         // 1Eh.
         std::string stb = "\x1b\x1dSTB";
         for (const std::string &p : params) stb += p + "\x1f";
         return s + stb + "\x1e" + code("LRT", {"5", "0"}) + code("HNL") + code("LRT", {"5", "0"}) +
                code("HNL");
       }(),
       EXIT_OK},
  };
  for (const EventCase &c : cases) {
    int exitCode = -1;
    std::string out = eventsWrite(c.script, &exitCode);
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    EXPECT_EQ(shown(out), shown(DID + c.expected)) << c.what;
  }
}

// The type byte, 04 here, 06 for the footer and 0D for even pages, opens the code and comes back
// in the closing HFX after the 3. With no page span in the script, 10 and 74 stand in the third
// and fourth places.
const std::string HEADER = code("HF2", {"04", "3", "10", "74", "0", "02"});
const std::string HEADER_END = code("HFX", {"3", "04"});
const std::string FOOTER = code("HF1", {"06", "3", "10", "74", "0", "64"});
const std::string FOOTER_END = code("HFX", {"3", "06"});

TEST_F(WpdRead, HeadersNotesAndTables) {
  const EventCase cases[] = {
      {"a header with the page number, its paragraphs apart, no return at its end",
       [] {
         wpdHeaderOpen(false, WPD_EVERY_PAGE);
         paragraph();
         text("Page ");
         // Inside a header the page number is written as the character "#", not as a code.
         wpdPageNumber();
         wpdParagraphClose();
         // The return between paragraphs is due only once another one follows, which is why "two"
         // has none after it.
         paragraph();
         text("two");
         wpdParagraphClose();
         wpdHeaderClose();
       },
       HEADER + "Page #" + code("HNL") + "two" + HEADER_END, EXIT_OK},
      {"a header repeated by the next page span is written once; a changed one again",
       [] {
         // Whether a footer repeats the last one is known only when its whole text has come, so
         // nothing of the second "same" may appear, not even its opening code.
         for (const char *t : {"same", "same", "other"}) {
           wpdHeaderOpen(true, WPD_EVERY_PAGE);
           paragraph();
           text(t);
           wpdParagraphClose();
           wpdHeaderClose();
         }
       },
       FOOTER + "same" + FOOTER_END + FOOTER + "other" + FOOTER_END, EXIT_OK},
      {"even pages' header is header B",
       [] {
         // A header without any text is still written, as an opening and a closing code.
         wpdHeaderOpen(false, WPD_EVEN_PAGES);
         wpdHeaderClose();
       },
       code("HF2", {"0D", "3", "10", "74", "0", "02"}) + code("HFX", {"3", "0D"}), EXIT_OK},
      {"notes: the body's attributes end before and come back after",
       [] {
         paragraph();
         // Bold ends before FTN and returns after EFT. The font is Times throughout, yet SFT is
         // expected three times, because the note starts with no font set and the body must set
         // its own again.
         spanned({WPD_BOLD}, "see", "Times");
         wpdNoteOpen(1);
         paragraph();
         spanned({WPD_ITALIC}, "note", "Times");
         // As in a header, the note's last paragraph leaves no hard return: ITF and then EFT
         // follow the text directly.
         wpdParagraphClose();
         wpdNoteClose();
         spanned({WPD_BOLD}, "on", "Times");
         wpdParagraphClose();
       },
       code("BBT") + code("SFT", {"Times"}) + "see" + code("EBT") +
           code("FTN", {"1", "0", "0", "0"}) + code("ITO") + code("SFT", {"Times"}) + "note" +
           code("ITF") + code("EFT") + code("BBT") + code("SFT", {"Times"}) + "on" + code("HNL") +
           code("EBT"),
       EXIT_OK},
      {"a note left open at the end is closed",
       [] {
         paragraph();
         // Neither note nor paragraph is closed by the script; wpdFinish has to write EFT, and no
         // hard return is expected.
         wpdNoteOpen(4);
         text("n");
       },
       code("FTN", {"4", "0", "0", "0"}) + "n" + code("EFT"), EXIT_OK},
      {"tables: rows of tab-separated cells, a cell's paragraphs on its line",
       [] {
         wpdTableOpen();
         for (const char *row : {"a|b", "c|d"}) {
           wpdRowOpen();
           for (int k = 0; k < 2; k++) {
             wpdCellOpen();
             paragraph();
             // The letters stand at 0 and 2 of "a|b", so k * 2 steps over the bar; the second
             // element ends the string.
             char cell[2] = {row[k * 2], 0};
             text(cell);
             wpdParagraphClose();
             // A hard return would end the row, so a cell's second paragraph is joined to the
             // first by a blank: "b more".
             if (k == 1) {
               paragraph();
               text("more");
               wpdParagraphClose();
             }
             wpdCellClose();
           }
           wpdRowClose();
         }
         wpdRowOpen();
         // A covered cell has no text but keeps its place: the TAB after it leaves "e" in the
         // second column.
         wpdCoveredCell();
         wpdCellOpen();
         text("e");
         wpdCellClose();
         wpdRowClose();
         wpdTableClose();
       },
       "a" + code("TAB") + "b more" + code("HNL") + "c" + code("TAB") + "d more" + code("HNL") +
           code("TAB") + "e" + code("HNL"),
       EXIT_OK},
  };
  for (const EventCase &c : cases) {
    int exitCode = -1;
    std::string out = eventsWrite(c.script, &exitCode);
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    EXPECT_EQ(shown(out), shown(DID + c.expected)) << c.what;
  }
}

TEST_F(WpdRead, WordPerfectDocumentsOfWp3writeComeBack) {
  // wp3write writes a WordPerfect 4.2 document, which libwpd reads: the
  // codes both sides carry come back (libwpd takes no italics or scripts
  // from a 4.2 document: their text comes back plain).
  std::string doc;
  ASSERT_EQ(writeDocument(readerOpening() + "Plain " + code("BBT") + "bold" + code("EBT") + " " +
                              code("BUL") + "under" + code("EUL") + " " + code("ITO") + "it" +
                              code("ITF") + code("HNL") + "H" + code("SBS") + "2" + code("EBS") +
                              "O E" + code("SPS") + "2" + code("EPS") + code("TAB") + "end" +
                              code("HNL") + code("HNP") + "page two" + code("HNL"),
                          &doc),
            EXIT_OK);
  std::string out;
  ASSERT_EQ(readWpd(doc, &out), EXIT_OK);
  // Pieces are looked for instead of comparing the whole, so other codes between them do not
  // matter. "H2O E2" shows the scripts' text kept without SPS and SBS.
  for (const std::string &seen :
       {"Plain " + code("BBT") + "bold" + code("EBT") + " ", code("BUL") + "under" + code("EUL"),
        " it" + code("HNL") + "H2O E2" + code("TAB") + "end" + code("HNL"),
        code("HNP") + "page two" + code("HNL")})
    EXPECT_NE(out.find(seen), std::string::npos) << shown(seen) << " in\n" << shown(out);
  // rfind from position 0 can match only at the start, so this asks whether out begins with DID.
  EXPECT_EQ(out.rfind(DID, 0), 0u);
}

TEST_F(WpdRead, DocumentsItCannotReadAreRefused) {
  const struct {
    const char *what;
    std::string document;
  } cases[] = {
      {"empty file", ""},
      {"plain text", "Dear John,\r\nthis is no WordPerfect document.\r\n"},
      {"the prefix alone", bytes({0xFF, 'W', 'P', 'C'})},
      {"a password-protected 5.x document", example("crypt3.wp")},
      {"a password-protected 6.x document", example("crypt5.wp")},
  };
  for (const auto &c : cases) {
    std::string out;
    // The prefix alone and encrypted documents must give the same exit code as text that is no
    // WordPerfect document.
    EXPECT_EQ(readWpd(c.document, &out), WPDR_EXIT_NOT_READABLE) << c.what;
    EXPECT_EQ(out, "") << c.what;  // no intermediate file at all
  }
}

TEST_F(WpdRead, CutDocumentsEndCleanly) {
  // A document cut anywhere is read as far as libwpd can, or refused: never
  // a crash, never a half-written intermediate file reported as whole.
  std::string whole = example("test5.wp");
  // The ul suffixes give every element the type of whole.size() where size_t is unsigned long; a
  // braced list in a for loop needs one type.
  for (size_t length : {16ul, 100ul, 600ul, 4096ul, whole.size() / 2, whole.size() - 1}) {
    std::string out;
    int code = readWpd(whole.substr(0, length), &out);
    EXPECT_TRUE(code == EXIT_OK || code == EXIT_DROPPED || code == EXIT_READ ||
                code == WPDR_EXIT_NOT_READABLE)
        << length << " gave " << code;
    // The exit code and the file must agree: a result that counts as read begins with DID, any
    // other leaves no intermediate file.
    if (code == EXIT_OK || code == EXIT_DROPPED)
      EXPECT_EQ(out.rfind(DID, 0), 0u) << length;
    else
      EXPECT_EQ(out, "") << length;
  }
}

TEST_F(WpdRead, FrameOptionsAndVersion) {
  std::string out;
  // Refused for want of /N, before anything is written; the check for QVL99INT.TMP below relies on
  // that.
  EXPECT_EQ(readWpd(example("torture4.wp"), &out, {"/B"}), EXIT_ARGUMENTS);
  // readWpd looks only at the default name, so out is empty after this run and OTHER.TMP is read
  // directly.
  ASSERT_EQ(readWpd(example("torture4.wp"), &out, {"/N", "/B", "/T=OTHER.TMP"}), EXIT_OK);
  EXPECT_FALSE(fs::exists("QVL99INT.TMP"));
  EXPECT_EQ(readFile("OTHER.TMP").rfind(DID, 0), 0u);
  // /D removes the source document once it has been carried over whole.
  ASSERT_EQ(readWpd(example("torture4.wp"), &out, {"/N", "/B", "/D"}), EXIT_OK);
  EXPECT_FALSE(fs::exists("DOC"));
  // readWpd writes DOC afresh, so finding it afterwards shows that this run kept it.
  ASSERT_EQ(readWpd(example("images5.wp"), &out, {"/N", "/B", "/D"}), EXIT_DROPPED);
  EXPECT_TRUE(fs::exists("DOC"));  // a document not carried whole is kept
}

TEST_F(WpdRead, RealDocumentsOfEveryVersion) {
  // torture4.wp is WordPerfect 4.2, the others 5.x and 6.x.
  const struct {
    const char *file;
    int exitCode;
    // Pieces that must occur somewhere in the output, in any order; with an empty list only the
    // exit code and the opening DID are checked.
    std::vector<std::string> seen;
  } cases[] = {
      {"torture4.wp",
       EXIT_OK,
       {code("BBT") + "Greetings, world" + code("HNL"), code("UCS", {"9786"}),
        code("UCS", {"199"}) + code("UCS", {"252"}), code("BSO") + "a" + code("ESO"), code("HNP")}},
      {"test5.wp",
       EXIT_OK,
       {CTX, code("ITO") + "WP2LaTeX", code("SPS") + "Superscript" + code("EPS"),
        code("BDU") + "Double Underline", code("BSO") + "StkOut", code("FTN", {"1", "0", "0", "0"}),
        " Test footnote 1" + code("EFT"), "This is an endnote" + code("EFT"),
        "header b even pages" + code("HFX", {"3", "0D"}),
        AFR + "Right justified text" + code("EAT"), code("LRT", {"5", "0"}),
        code("SFT", {"Roman 10cpi"})}},
      {"algeria3.wp",
       EXIT_OK,
       {code("HF2", {"04", "3", "10", "75", "0", "02"}) + code("SFT", {"Times"}) + "Ardisson 1",
        code("UCS", {"8220"}), code("FTN", {"9", "0", "0", "0"})}},
      {"chars6.wp", EXIT_OK, {code("UCS", {"945"})}},
      {"images5.wp", EXIT_DROPPED, {}},
  };
  for (const auto &c : cases) {
    std::string out;
    EXPECT_EQ(readWpd(example(c.file), &out), c.exitCode) << c.file;
    EXPECT_EQ(out.rfind(DID, 0), 0u) << c.file;
    for (const std::string &s : c.seen)
      EXPECT_NE(out.find(s), std::string::npos) << c.file << ": " << shown(s);
  }
}

}  // namespace
