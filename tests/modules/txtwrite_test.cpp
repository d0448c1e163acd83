// txtwrite: the intermediate file into plain text with CR LF line ends.
#include "text_support.h"

using namespace texttest;

namespace {

// Hands txtwrite intermediate files spelled out in code and checks the text in OUT.TXT together
// with the exit code. writeText stores the codes as QVL99INT.TMP, runs the module and reads the
// result back; its options choose between code page 437 and UTF-8 and decide whether unhandled
// codes are listed, shown or left out. Tables of WriteCase hold the conversions, and separate
// tests cover exception output, malformed files and deep nesting.
class TxtWrite : public TextFolder {};

// text is the entire output, with no opening before it, so a code that should leave nothing is
// proved by its absence.
struct WriteCase {
  const char *what;
  std::string intermediate;
  std::string text;
  int exitCode;
};

const std::string HEADER = code("HF2", {"00", "3", "10", "74", "0", "02"});
const std::string FOOTER = code("HF1", {"0A", "3", "10", "74", "0", "64"});
// Closes footers as well as headers: the footer row below ends with it too.
const std::string HEADER_END = code("HFX", {"3", "02"});

TEST_F(TxtWrite, TextAndLayoutCodes) {
  // A soft return adds a blank only where none stands already: "two " before SNL gives one blank,
  // not two. HHC becomes a hyphen while SHC leaves nothing. The TAB nested in MG3 must not reach
  // the text, although a TAB on its own does.
  const WriteCase cases[] = {
      {"empty file", "", "", EXIT_OK},
      {"opening codes of wp3read leave nothing", readerOpening() + "x", "x", EXIT_OK},
      {"hard returns as CR LF, no line end added at the end", "a" + code("HNL") + code("HNL") + "b",
       "a\r\n\r\nb", EXIT_OK},
      {"soft returns as one blank between words",
       "one" + code("SNL") + "two " + code("SNL") + "three" + code("SNP") + "four",
       "one two three four", EXIT_OK},
      {"tabs, page breaks, hard spaces and hyphens",
       "a" + code("TAB") + "b" + code("HNP") + "c" + code("HSP") + "d" + code("HHC") + "e" +
           code("SHC") + "f",
       "a\tb\x0c"
       "c d-ef",
       EXIT_OK},
      {"UCS characters in code page 437",
       code("UCS", {"233"}) + code("UCS", {"9608"}) + code("UCS", {"65"}), bytes({0x82, 0xDB, 'A'}),
       EXIT_OK},
      {"the value 0 is a blank, as the PC shows 00h", "a" + code("UCS", {"0"}) + "b", "a b",
       EXIT_OK},
      {"a UCS character code page 437 lacks is dropped with the warning",
       "a" + code("UCS", {"8364"}) + "b", "ab", EXIT_DROPPED},
      {"characters above 7F stand for themselves", bytes({0x82, 0x9C}), bytes({0x82, 0x9C}),
       EXIT_OK},
      {"control bytes dropped with the warning", "a" + bytes({0x07, 0x0A}) + "b", "ab",
       EXIT_DROPPED},
      {"formatting codes and their nested codes leave nothing",
       code("BBT") + "bold" + code("EBT") + codeRaw("MG3", "x\x1b\x1dTAB\x1e\x1f") + "!", "bold!",
       EXIT_OK},
      {"a WWW byte passes", codeRaw("WWW", "Q"), "Q", EXIT_OK},
  };
  for (const WriteCase &c : cases) {
    std::string out;
    EXPECT_EQ(writeText(c.intermediate, &out), c.exitCode) << c.what;
    EXPECT_EQ(shown(out), shown(c.text)) << c.what;
  }
}

TEST_F(TxtWrite, Utf8WithLineFeedsWhenAsked) {
  // 55296 is D800h, the first surrogate, 133 is the control character 85h, and 1114112 is 110000h,
  // one past the last Unicode value.
  const WriteCase cases[] = {
      {"UCS characters in UTF-8, any plane",
       "caf" + code("UCS", {"233"}) + code("UCS", {"8364"}) + code("UCS", {"128512"}),
       "caf\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", EXIT_OK},
      {"hard returns as LF alone", "a" + code("HNL") + "b" + code("HNL"), "a\nb\n", EXIT_OK},
      {"bytes above 7F are code page 437 characters", bytes({0x82, 'x', 0xDB}),
       "\xC3\xA9x\xE2\x96\x88", EXIT_OK},
      {"a WWW byte above 7F likewise", codeRaw("WWW", "\x9C"), "\xC2\xA3", EXIT_OK},
      {"a surrogate or a control character is dropped with the warning",
       "a" + code("UCS", {"55296"}) + code("UCS", {"133"}) + code("UCS", {"1114112"}) + "b", "ab",
       EXIT_DROPPED},
      {"footnotes listed after the text with LF",
       "x" + code("FTN", {"1", "2", "3", "4"}) + "n" + code("UCS", {"246"}) + "te" + code("EFT") +
           code("HNL"),
       "x[1]\n\n[1] n\xC3\xB6te\n", EXIT_OK},
  };
  for (const WriteCase &c : cases) {
    std::string out;
    EXPECT_EQ(writeText(c.intermediate, &out, {"/N", "/B", "/U8"}), c.exitCode) << c.what;
    EXPECT_EQ(shown(out), shown(c.text)) << c.what;
  }
  // Without the option the same file is code page 437 with CR LF.
  std::string out;
  EXPECT_EQ(writeText("caf" + code("UCS", {"233"}) + code("HNL"), &out), EXIT_OK);
  EXPECT_EQ(out, "caf\x82\r\n");
}

TEST_F(TxtWrite, HeadersFootersAndFootnotes) {
  // A header or footer gets a line end before it when text already stands on the line, as after
  // Body, but not at the start. One blank line precedes the notes whether or not the text ended in
  // HNL.
  const WriteCase cases[] = {
      {"a header at the start stands on its own line",
       HEADER + "Page #" + HEADER_END + "Body" + code("HNL"), "Page #\r\nBody\r\n", EXIT_OK},
      {"a footer after text gets a line of its own", "Body" + FOOTER + "Foot" + HEADER_END + "more",
       "Body\r\nFoot\r\nmore", EXIT_OK},
      {"an empty header leaves nothing", code("HFD") + HEADER + HEADER_END + "Body", "Body",
       EXIT_OK},
      {"footnotes numbered in the text and listed at the end",
       "See" + code("FTN", {"1", "2", "4", "5"}) + "First note" + code("EFT") + " and" +
           code("FTN", {"2", "2", "4", "5"}) + "Second" + code("HNL") + "line" + code("EFT") + "." +
           code("HNL"),
       "See[1] and[2].\r\n\r\n[1] First note\r\n[2] Second\r\nline\r\n", EXIT_OK},
      {"a footnote left open at the end is ended there",
       "x" + code("FTN", {"1", "2", "4", "5"}) + "open", "x[1]\r\n\r\n[1] open\r\n", EXIT_OK},
  };
  for (const WriteCase &c : cases) {
    std::string out;
    EXPECT_EQ(writeText(c.intermediate, &out), c.exitCode) << c.what;
    EXPECT_EQ(shown(out), shown(c.text)) << c.what;
  }
}

TEST_F(TxtWrite, UnhandledCodesListedOrShown) {
  const std::string doc = "ab" + code("BBT") + "c" +
                          codeRaw("BKP",
                                  "1\x1f"
                                  "2\x1b\x1dTAB\x1e\x1f");
  std::string out;
  ASSERT_EQ(writeText(doc, &out, {"/N", "/B", "/PE"}), EXIT_OK);
  EXPECT_EQ(out, "abc");
  // The length 26 is needed because the heading contains a NUL, where a plain literal would end.
  // Locations count the text bytes written before the code: 2 after "ab", 3 after "abc". US prints
  // as | and the closing RS as >, and the nested TAB code shrinks to a single >.
  EXPECT_EQ(readFile("EXCEPT.LST"), std::string("QUORVEL Exception List \0\r\n", 26) +
                                        "For file ==> OUT.TXT\r\n\r\n"
                                        "At location         2 in file ==>   <BBT>\r\n"
                                        "At location         3 in file ==>   <BKP1|2>|>\r\n");
  ASSERT_EQ(writeText(doc, &out, {"/N", "/B", "/PC"}), EXIT_OK);
  // /PC puts the same spelling into the text itself, each code followed by a blank.
  EXPECT_EQ(out, "ab<BBT> c<BKP1|2>|> ");
  // With neither option the codes vanish without a warning: they do not count as dropped
  // characters, so the exit code stays EXIT_OK.
  ASSERT_EQ(writeText(doc, &out), EXIT_OK);
  EXPECT_EQ(out, "abc");
}

TEST_F(TxtWrite, PageNumberCode) {
  std::string out;
  ASSERT_EQ(writeText(code("HF2", {"00", "3", "10", "74", "0", "02"}) + "Page " + code("PGN") +
                          code("HFX", {"3", "02"}) + "x",
                      &out),
            EXIT_OK);
  // The # comes from PGN, since the header's own text is just "Page ".
  EXPECT_EQ(out, "Page #\r\nx");
}

TEST_F(TxtWrite, BrokenIntermediateFile) {
  std::string out;
  EXPECT_EQ(writeText("a\x1bX", &out), EXIT_SYNTAX);                    // no GS after ESC
  EXPECT_EQ(writeText("a\x1b\x1dHNL", &out), EXIT_SYNTAX);              // no RS: reads past the end
  EXPECT_EQ(writeText("a" + codeRaw("WWW", "xy"), &out), EXIT_SYNTAX);  // WWW carries one byte
  EXPECT_TRUE(fs::exists("QVL99INT.TMP"));
}

TEST_F(TxtWrite, CodesNestedThousandsDeep) {
  // Passed over without recursion, however deep the file nests them.
  std::string nested;
  for (int i = 0; i < 20000; i++) nested += "\x1b\x1dTAB";
  // One RS for each code opened above; with fewer, the RS meant for MG3 would close a nested code
  // and the file would end inside MG3.
  nested += std::string(20000, '\x1e');
  std::string out;
  ASSERT_EQ(writeText("a" + codeRaw("MG3", nested + "\x1f") + "b", &out, {"/N", "/B", "/PE"}),
            EXIT_OK);
  EXPECT_EQ(out, "ab");
  // The single > between MG3 and | shows that the whole nest is listed as one nested code.
  EXPECT_NE(readFile("EXCEPT.LST").find("<MG3>|>"), std::string::npos);
}

}  // namespace
