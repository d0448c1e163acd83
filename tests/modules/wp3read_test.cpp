/*
 * Checks the conversion of WordPerfect 3.0 bytes into intermediate codes, on documents of a few
 * bytes each. A table pairs each document with the codes it must give; readDocument runs the
 * conversion and hands back the intermediate text, opening codes included. A second test goes
 * straight to wp3rFunctions and counts its rules, so that a lost or added entry shows even where
 * no document uses it. The last one looks at what a run leaves on disk: its steps share DOC.WP and
 * QVL99INT.TMP and depend on their order.
 */
#include "modules/wp3read/functions.h"
#include "wp3_support.h"

using namespace wp3test;

namespace {

class Wp3Read : public Wp3Folder {};

// The HF1 code expected for a header with margins 10 and 74, which are either read from the bytes
// 0x0A and 0x4A or filled in when the header is empty. The definition is given as two hex digits;
// halved is half the byte that follows it, so 0x06 is passed as "3".
std::string hf1(const std::string &definition, const std::string &halved) {
  return code("HF1", {definition, halved, "10", "74", "0", "64"});
}

// Document bytes and the intermediate file after the opening codes.
struct ReadCase {
  // Printed with a failed check, which would not tell otherwise which row the loop had reached.
  const char *what;
  std::string document;
  std::string expected;
};

TEST_F(Wp3Read, DocumentsBecomeCodes) {
  // Two bytes that do not come out as they went in: 0xA9 becomes "-" and 0x0E becomes "#", so the
  // footnote row expects "Note-#".
  const std::string footnoteText = "Note" + bytes({0xA9, 0x0E});
  // Halving drops the lowest bit: 0x05 in CEP gives 2. In the footer row 0x05 AND 3 is 1, below 2,
  // hence HF2; its 0x07 becomes 3, and the 0x09 after the closing 0xFF becomes 4. Rows with
  // codeRaw spell out the 0x1F after a merge text themselves. A literal is split after a hex
  // escape when a hex digit follows, as between \x09 and b, because the escape would take that
  // digit in.
  const ReadCase cases[] = {
      {"empty document", "", ""},
      {"text and a hard return", "AB\nC", "AB" + code("HNL") + "C"},
      {"0x7F is text", "\x7f", "\x7f"},
      {"soft return and merge byte", bytes({0x0D, 0x0E}), code("SNL") + code("MG1")},
      {"0x9F is BHP, 0x9E is EHP", bytes({0x9F, 0x9E}), code("BHP") + code("EHP")},
      {"two-letter name", bytes({0x8D}), code("FN ")},
      {"single bytes at the ends of the table", bytes({0x03, 0x15, 0x80, 0xB0, 0xBF}),
       code("MG5") + code("MG4") + code("NOP") + code("ETP") + code("HLD")},
      {"a function without an entry comes whole in one code, at its length or up to the "
       "same byte",
       bytes({0xE4, 0xE4, 0x01, 0x02, 0x03, 0xE4, 0xE9, 'a', 0x0A, 0xE9, 0xE5, 0x01, 0xE5}) + "x",
       codeRaw("HEX", "E4E4010203E4") + codeRaw("HEX", "E9610AE9") + codeRaw("HEX", "E501E5") +
           "x"},
      {"bytes without an entry are HEX, what follows is read again",
       bytes({0xE5, 'A', 0x00, 0x8E, 0xB1, 0xFF, 0x16}),
       codeRaw("HEX", "E5") + "A" + codeRaw("HEX", "00") + codeRaw("HEX", "8E") +
           codeRaw("HEX", "B1") + codeRaw("HEX", "FF") + codeRaw("HEX", "16")},
      {"margin reset, decimal", bytes({0xC0, 0x0A, 0x4A, 0x0C, 0x48, 0xC0}),
       code("RSM", {"10", "74", "12", "72"})},
      {"0xCD and 0xDE are both ETM", bytes({0xCD, 0, 0xCD, 0xDE, 1, 255, 0xDE}),
       code("ETM", {"0"}) + code("ETM", {"1", "255"})},
      {"document code, decimal", bytes({0xDD, 1, 2, 0xDD}), code("DC ", {"1", "2"})},
      {"tab set, hex", bytes({0xC9, 0x00, 0x0A, 0xFF, 0xC9}), code("STB", {"00", "0A", "FF"})},
      {"hex lists of SPC, DMC, SAC", bytes({0xCF, 0xAB, 0xCF, 0xD7, 0x01, 0xD7, 0xD8, 0xD8}),
       code("SPC", {"AB"}) + code("DMC", {"01"}) + code("SAC")},
      {"CEP halves", bytes({0xCA, 0x05, 0xCA}), code("CEP", {"2"})},
      {"STP halves", bytes({0xCE, 0x06, 0x09, 0xCE}), code("STP", {"3", "4"})},
      {"SFL halves the second and fourth", bytes({0xD0, 1, 3, 5, 7, 9, 0xD0}),
       code("SFL", {"1", "1", "5", "3", "9"})},
      {"LRT carries its two parameter bytes, skips the rest",
       bytes({0xE0, 0x05, 0x07, 0x01, 0x02, 0xE0, 'x'}), code("LRT", {"5", "7"}) + "x"},
      {"MG0 copies up to ^", bytes({0x06, 'a', 0x09, 'b', '^', 'c'}),
       codeRaw("MG0",
               "a\x09"
               "b\x1f") +
           "c"},
      {"MG0 leaves out the bytes that build codes",
       bytes({0x06, 'a', 0x1B, 0x1D, 'b', 0x1F, 0x1E, 0x0A, 'c', '^'}),
       codeRaw("MG0",
               "ab\x0a"
               "c\x1f")},
      {"MG3 with a nested function", bytes({0x10, 'a', 0x09, 'b', 0x10}),
       codeRaw("MG3", "a" + code("TAB") + "b\x1f")},
      {"MG9 with nested MG0 and MG6", bytes({0x07, 'x', 0x06, 'n', '^', 0x0F, 'y', 0x0F, 0x07}),
       codeRaw("MG9", "x" + codeRaw("MG0", "n\x1f") + codeRaw("MG6", "y\x1f") + "\x1f")},
      {"superscript run joined", bytes({0xBC, '2', 0xBC, '3', 'x'}),
       code("SPS") + "23" + code("EPS") + "x"},
      {"subscript run with a nested function, ended by the input", bytes({0xBD, 'a', 0xBD, 0x09}),
       code("SBS") + "a" + code("TAB") + code("EBS")},
      {"two runs apart", bytes({0xBC, 'a', 'b', 0xBD, 'c'}),
       code("SPS") + "a" + code("EPS") + "b" + code("SBS") + "c" + code("EBS")},
      {"0xA9 is a hyphen everywhere",
       bytes({0xA9, 0xBC, 0xA9, 0x10, 0xA9, 0x10, 0xD2, 1, 2, 3, 4, 5, 0xA9, 0xD2}),
       "-" + code("SPS") + "-" + code("EPS") + codeRaw("MG3", "-\x1f") +
           code("FTN", {"1", "2", "4", "5"}) + "-" + code("EFT")},
      {"0xA9 in header text",
       bytes({0xD1, 0x02, 0x06, 0xFF, 0xFF, 0x0A, 0x4A, 0xA9, 0xFF, 0x06, 0x02, 0xD1}),
       hf1("02", "3") + "-" + code("HFX", {"3", "02"})},
      {"footnote: third byte left out, 0x0E is #",
       bytes({0xD2, 1, 2, 3, 4, 5}) + footnoteText + bytes({0x09, 0xD2, 'y'}),
       code("FTN", {"1", "2", "4", "5"}) + "Note-#" + code("TAB") + code("EFT") + "y"},
      {"header with page number",
       bytes({0xD1, 0x02, 0x06, 0xFF, 0xFF, 0x0A, 0x4A}) + "Page " +
           bytes({0x0E, 0xFF, 0x06, 0x02, 0xD1}),
       hf1("02", "3") + "Page #" + code("HFX", {"3", "02"})},
      {"footer (definition AND 3 below 2) with further bytes",
       bytes({0xD1, 0x05, 0x07, 0, 0, 0x0C, 0x48, 'F', 0xFF, 0x09, 0xAB, 0x01, 0x02, 0xD1}),
       code("HF2", {"05", "3", "12", "72", "0", "02"}) + "F" + code("HFX", {"4", "AB", "1", "2"})},
      {"empty header: HFD, default margins, no text",
       bytes({0xD1, 0x03, 0x08, 0, 0, 0xFF, 0x04, 0x02, 0xD1, 'x'}),
       code("HFD") + hf1("03", "4") + code("HFX", {"2", "02"}) + "x"},
      {"function left open at the end", bytes({0xC0, 0x01, 0x02}), code("RSM", {"1", "2"})},
      {"footnote left open at the end", bytes({0xD2, 1, 2}), code("FTN", {"1", "2"}) + code("EFT")},
  };
  for (const ReadCase &c : cases) {
    std::string out;
    ASSERT_EQ(readDocument(c.document, &out), EXIT_OK) << c.what;
    // Has to end the test on failure: if the output were shorter than the opening codes, the
    // substr in the next check would throw std::out_of_range.
    ASSERT_EQ(out.substr(0, readerOpening().size()), readerOpening()) << c.what;
    EXPECT_EQ(shown(out.substr(readerOpening().size())), shown(c.expected)) << c.what;
  }
}

TEST_F(Wp3Read, EveryByteHasItsTableRule) {
  int text = 0, hex = 0, entries = 0;
  for (int b = 0; b < 256; b++) {
    Wp3rRule rule = wp3rFunctions[b].rule;
    // A table entry for one of these bytes adds to no counter, so it shows as a text count below
    // 96.
    if (b >= 0x20 && b <= 0x7F)
      text += rule == WP3R_NO_ENTRY;
    else if (rule == WP3R_NO_ENTRY)
      hex++;
    else
      entries++;
  }
  EXPECT_EQ(text, 96);
  // 0x00-0x02, 0x04, 0x08, 0x16-0x1F, 0x8E, 0x8F, 0xB1-0xBB, 0xE1-0xFF.
  EXPECT_EQ(hex, 3 + 1 + 1 + 10 + 2 + 11 + 31);
  // The hex count is 59, which leaves 101 bytes with an entry.
  EXPECT_EQ(entries, 256 - 96 - hex);
  EXPECT_EQ(wp3rFunctions[0xD1].rule, WP3R_HEADER);
  EXPECT_EQ(wp3rFunctions[0xE0].rule, WP3R_LRT);
}

TEST_F(Wp3Read, DeleteOptionAndOpenFailure) {
  std::string out;
  // "/D" removes the source after a good run. The run with "/O" writes DOC.WP again and must leave
  // it in place.
  EXPECT_EQ(readDocument("abc", &out, {"/N", "/D"}), EXIT_OK);
  EXPECT_EQ(out, readerOpening() + "abc");
  EXPECT_FALSE(fs::exists("DOC.WP"));
  EXPECT_EQ(readDocument("abc", &out, {"/N", "/O"}), EXIT_OK);
  EXPECT_TRUE(fs::exists("DOC.WP"));
  // Clears away an intermediate file from the runs before, so that the last check speaks only of
  // the run that finds no document.
  fs::remove("QVL99INT.TMP");
  EXPECT_EQ(run("wp3read", MODULE_FROM, wp3rConvert, "NONE.WP", {"/N", "/D"}), EXIT_OPEN_DOCUMENT);
  EXPECT_FALSE(fs::exists("QVL99INT.TMP"));
}

}  // namespace
