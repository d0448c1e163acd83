// rtfwrite: the intermediate file into an RTF document.
#include "text_support.h"

using namespace texttest;

namespace {

// Feeds small intermediate texts to writeRtf and compares the RTF that comes back, byte for byte
// where layout matters and by search where one font entry or list record is enough. Table-driven
// cases pass through RtfCase and body(), which cuts off the part shared by every document; the
// margin and font test compares the whole document instead. Later tests cover the font scan at
// block borders, the options for unhandled codes, and the exit codes for dropped text and broken
// codes.
class RtfWrite : public TextFolder {};

// The body of the document: what stands after the document's format line.
std::string body(const std::string &rtf) {
  size_t at = rtf.find("\\margr");
  // The font table lines before it also end in "\r\n", so the search has to start at the right
  // margin, which stands on the format line itself. If "\\margr" is missing, at is npos, this
  // second search fails as well, and the whole text is returned, so a failed comparison shows
  // everything that was written.
  at = rtf.find("\r\n", at);
  return at == std::string::npos ? rtf : rtf.substr(at + 2);
}

// In the first table the intermediate text follows readerOpening(); in the second it is the entire
// input. The body includes the brace that closes the document group and its line end, so each
// expected text ends in "}\r\n".
struct RtfCase {
  const char *what;
  std::string intermediate;  // after wp3read's opening codes
  std::string body;          // the RTF after the format line
};

TEST_F(RtfWrite, CodesAsRtf) {
  // The tab stops are expected twice because \\pard resets paragraph properties, so each paragraph
  // has to state them again. They run from 720 to 7920 in steps of 720.
  const RtfCase cases[] = {
      {"paragraphs, with the default tab stops of the opening codes", "One" + code("HNL") + "Two",
       "\\pard\\tx720\\tx1440\\tx2160\\tx2880\\tx3600\\tx4320\\tx5040\\tx5760\\tx6480\\tx7200\\tx"
       "7920 One\\par\r\n"
       "\\pard\\tx720\\tx1440\\tx2160\\tx2880\\tx3600\\tx4320\\tx5040\\tx5760\\tx6480\\tx7200\\tx"
       "7920 Two}\r\n"},
  };
  for (const RtfCase &c : cases) {
    std::string out;
    // A wrong exit code ends the test here, since the output would then not be worth comparing; a
    // wrong body only fails its own case and lets the following ones run.
    ASSERT_EQ(writeRtf(readerOpening() + c.intermediate, &out), EXIT_OK) << c.what;
    EXPECT_EQ(body(out), c.body) << c.what;
  }
}

// Cases without the opening codes: no tab stops in the paragraphs.
TEST_F(RtfWrite, CharacterAndParagraphFormatting) {
  const RtfCase cases[] = {
      {"bold, underline, double underline, italics, strikeout",
       code("BBT") + "b" + code("EBT") + code("BUL") + "u" + code("EUL") + code("BDU") + "d" +
           code("EDU") + code("ITO") + "i" + code("ITF") + code("BSO") + "s" + code("ESO"),
       "\\pard \\b b\\b0 \\ul u\\ulnone \\uldb d\\ulnone \\i i\\i0 \\strike s\\strike0 }\r\n"},
      {"super- and subscripts as groups",
       "E=mc" + code("SPS") + "2" + code("EPS") + " H" + code("SBS") + "2" + code("EBS") + "O",
       "\\pard E=mc{\\super 2} H{\\sub 2}O}\r\n"},
      {"a script left open is closed at the end", code("SPS") + "x", "\\pard {\\super x}}\r\n"},
      {"centred and flush-right lines",
       code("CTX", {"1", "2", "3"}) + "Title" + code("ECT") + code("HNL") + "x" +
           code("AFR", {"1", "2", "3"}) + "Right" + code("EAT"),
       "\\pard\\qc Title\\par\r\n\\pard x\\qr Right}\r\n"},
      {"a hard page break starts the next paragraph on a new page", "a" + code("HNP") + "b",
       "\\pard a\\par\r\n\\pard\\pagebb b}\r\n"},
      {"tabs, soft returns, hard spaces and hyphens",
       "a" + code("TAB") + "b" + code("SNL") + "c" + code("HSP") + "d" + code("HHC") + "e" +
           code("SHC") + "f",
       "\\pard a\\tab b c\\~d-e\\-f}\r\n"},
      {"RTF's own characters escaped", "{a\\b}", "\\pard \\{a\\\\b\\}}\r\n"},
      {"characters by their Unicode values",
       bytes({0x82}) + code("UCS", {"8364"}) + code("UCS", {"40000"}) + code("UCS", {"128512"}),
       "\\pard \\u233?\\u8364?\\u-25536?\\u-10179?\\u-8704?}\r\n"},
      {"line spacing and indents until the paragraph ends",
       code("RSP", {"1", "2"}) + code("STM", {"5", "0"}) + "ind" + code("HNL") + "next",
       "\\pard\\li720\\sl480\\slmult1 ind\\par\r\n\\pard\\sl480\\slmult1 next}\r\n"},
      {"a later margin change indents from the document's margins",
       "a" + code("HNL") + code("RSM", {"10", "74", "15", "70"}) + "b",
       "\\pard a\\par\r\n\\pard\\li720\\ri576 b}\r\n"},
      {"a header with its page number, a footer, an empty header left out",
       code("HF2", {"00", "3", "10", "74", "0", "02"}) + "Page #" + code("HFX", {"3", "02"}) +
           code("HF1", {"0A", "3", "10", "74", "0", "64"}) + "Foot" + code("HFX", {"3", "0A"}) +
           code("HFD") + code("HF2", {"01", "3", "10", "74", "0", "02"}) +
           code("HFX", {"3", "01"}) + "Body",
       "{\\header\\pard\\plain Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\r\n"
       "{\\footer\\pard\\plain Foot\\par}\r\n\\pard Body}\r\n"},
      {"flush right and centred text in a header, a page number code",
       code("HF2", {"00", "3", "10", "74", "0", "02"}) + code("CTX", {"0", "43", "40"}) + "Page " +
           code("PGN") + code("ECT") + code("HNL") + "Title" + code("AFR", {"10", "77", "70"}) +
           "Chapter" + code("HFX", {"3", "02"}) + "p" + code("PGN"),
       "{\\header\\pard\\plain \\qc Page {\\field{\\*\\fldinst PAGE}{\\fldrslt "
       "1}}\\par\r\n\\pard\\plain Title\\tqr\\tx9216\\tab Chapter\\par}\r\n"
       "\\pard p{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}}\r\n"},
      {"indents past the page are held within it",
       code("LRT", {"2147483647", "2147483647"}) + code("STM", {"-2147483648"}) + "x" +
           code("STM", {"99999999999999999999"}) + "y",
       "\\pard\\ri23040 x\\li46080\\ri23040 y}\r\n"},
      {"a footnote",
       "See" + code("FTN", {"1", "2", "4", "5"}) + "the " + code("BBT") + "note" + code("EFT") +
           ".",
       "\\pard See{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} the \\b note}.}\r\n"},
  };
  for (const RtfCase &c : cases) {
    std::string out;
    // No opening codes are put in front here, which is why the expected paragraphs carry no \\tx
    // stops.
    ASSERT_EQ(writeRtf(c.intermediate, &out), EXIT_OK) << c.what;
    EXPECT_EQ(body(out), c.body) << c.what;
  }
}

TEST_F(RtfWrite, DocumentMarginsAndFonts) {
  std::string out;
  // The margins are set before any text, so they become the document's own instead of paragraph
  // indents. Left is 12 * 144 = 1728; right is the paper width less column 72, 12240 - 72 * 144 =
  // 1872.
  ASSERT_EQ(writeRtf(code("RSM", {"0", "0", "12", "72"}) + code("SFT", {"Times New Roman"}) + "a" +
                         code("SFT", {"Arial"}) + "b" + code("SFT", {"Times New Roman"}) + "c",
                     &out),
            EXIT_OK);
  // Font 0 is Courier New although the input never names it, and the named fonts follow in order
  // of first use. Times New Roman is selected twice but gets one entry, so the text returns to
  // \\f1.
  EXPECT_EQ(
      out,
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\\deftab720\r\n"
      "{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}{\\f1\\fnil\\fcharset0 Times New Roman;}"
      "{\\f2\\fnil\\fcharset0 Arial;}}\r\n"
      "\\paperw12240\\paperh15840\\margl1728\\margr1872\r\n"
      "\\pard \\f1 a\\f2 b\\f1 c}\r\n");
}

TEST_F(RtfWrite, FontsFoundAcrossTheBlocksOfTheFileScan) {
  // The file is scanned for fonts in blocks of 64 KB: a font code that
  // starts in one block and ends in the next is found at every split.
  const std::string sft = code("SFT", {"Arial"});
  // The filler is 65536 - before characters long, so the font code starts that many bytes ahead of
  // the block border: with 1 only its first byte lies in the first block, with 7 its first seven.
  for (int before = 1; before <= 7; before++) {
    std::string out;
    ASSERT_EQ(writeRtf(std::string((1 << 16) - before, 'x') + sft + "y", &out), EXIT_OK);
    EXPECT_NE(out.find("{\\f1\\fnil\\fcharset0 Arial;}"), std::string::npos) << before;
  }
}

TEST_F(RtfWrite, FontsFoundAtTheStartAndAfterNearMisses) {
  // The scan looks for the F of each font code: one at the very start, and
  // one after bytes that hold an F but no font code, are both found.
  const std::string nearMisses = "F" + code("FN ", {}) + code("SFX", {}) + code("EFT", {}) + "SF";
  std::string out;
  // The closing "F" is the last byte of the input, so the scan also meets an F with nothing behind
  // it to compare. Arial and Courier must get the numbers 1 and 2, which shows that none of the
  // near misses took an entry.
  ASSERT_EQ(writeRtf(code("SFT", {"Arial"}) + nearMisses + code("SFT", {"Courier"}) + "F", &out),
            EXIT_OK);
  EXPECT_NE(out.find("{\\f1\\fnil\\fcharset0 Arial;}{\\f2\\fnil\\fcharset0 Courier;}"),
            std::string::npos)
      << out;
}

TEST_F(RtfWrite, UnhandledCodesListedOrShown) {
  const std::string doc = "a" + code("BKP", {"1", "{"}) + "b";
  std::string out;
  // An unhandled code is no dropped character: the run still ends with EXIT_OK, and with "/PE" the
  // code goes to the list while the document keeps only its text.
  ASSERT_EQ(writeRtf(doc, &out, {"/N", "/B", "/PE"}), EXIT_OK);
  EXPECT_EQ(body(out), "\\pard ab}\r\n");
  EXPECT_NE(readFile("EXCEPT.LST").find("At location "), std::string::npos);
  EXPECT_NE(readFile("EXCEPT.LST").find(" in file ==>   <BKP1|{|>\r\n"), std::string::npos);
  ASSERT_EQ(writeRtf(doc, &out, {"/N", "/B", "/PC"}), EXIT_OK);
  // Shown in the document, the code's own brace has to be escaped, or it would open an RTF group;
  // the list above holds it unescaped.
  EXPECT_EQ(body(out), "\\pard a<BKP1|\\{|> b}\r\n");
}

TEST_F(RtfWrite, DroppedAndBroken) {
  std::string out;
  EXPECT_EQ(writeRtf("a" + bytes({0x07}) + "b", &out), EXIT_DROPPED);
  EXPECT_EQ(body(out), "\\pard ab}\r\n");
  // A WWW that carries the byte RS: that control byte, left out, and no end
  // of the code.
  EXPECT_EQ(writeRtf("a" + codeRaw("WWW", "\x1e") + codeRaw("WWW", "~") + "b", &out), EXIT_DROPPED);
  // The "~" carried by the second WWW arrives as text, so the reading of codes was still in step
  // after the RS byte.
  EXPECT_EQ(body(out), "\\pard a~b}\r\n");
  // Text in a header announced as empty is left out with the warning too.
  EXPECT_EQ(writeRtf("a" + code("HFD") + code("HF2", {"00", "3", "10", "74", "0", "02"}) + "lost" +
                         code("HFX", {"3", "02"}),
                     &out),
            EXIT_DROPPED);
  EXPECT_EQ(body(out), "\\pard a}\r\n");
  // The code is begun but never ended, which is a syntax error and not a dropped character. The
  // literal is split because B is a hex digit and would otherwise be read as part of the \\x1d
  // escape.
  EXPECT_EQ(writeRtf("a\x1b\x1d"
                     "BBT",
                     &out),
            EXIT_SYNTAX);
}

}  // namespace
