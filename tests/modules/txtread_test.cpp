// txtread: plain text in code page 437 into the intermediate file.
#include "text_support.h"

using namespace texttest;

namespace {

// Feeds plain text to txtread and compares its exit code and the intermediate file with what is
// expected. readText writes IN.TXT, runs the module and reads QVL99INT.TMP back; the expected side
// is textOpening() followed by the codes for the text. Tables of ReadCase hold the short inputs,
// while long runs of x push line ends and UTF-8 sequences onto block edges.
class TxtRead : public TextFolder {};

// The loops put textOpening() before expected, so a row with an empty expected still requires the
// whole opening.
struct ReadCase {
  const char *what;
  std::string text;
  std::string expected;  // after the DID code
  int exitCode;
};

TEST_F(TxtRead, TextAndLineEnds) {
  const std::string HNL = code("HNL");
  const ReadCase cases[] = {
      {"empty file", "", "", EXIT_OK},
      {"CR LF, LF and CR line ends", "a\r\nb\nc\rd", "a" + HNL + "b" + HNL + "c" + HNL + "d",
       EXIT_OK},
      {"CR LF across two lines and a blank line", "a\r\n\r\nb\r\n", "a" + HNL + HNL + "b" + HNL,
       EXIT_OK},
      {"CR alone at the end", "a\r", "a" + HNL, EXIT_OK},
      {"LF CR is two line ends", "a\n\rb", "a" + HNL + HNL + "b", EXIT_OK},
      {"tab and form feed",
       "a\tb\x0c"
       "c",
       "a" + code("TAB") + "b" + code("HNP") + "c", EXIT_OK},
      {"every printable ASCII byte and 7F", " ~}{|\\\x7f", " ~}{|\\\x7f", EXIT_OK},
      {"international characters by their Unicode values", bytes({0x82, 0x9C, 0xE1, 0xFF}),
       code("UCS", {"233"}) + code("UCS", {"163"}) + code("UCS", {"223"}) + code("UCS", {"160"}),
       EXIT_OK},
      {"control bytes dropped with the warning",
       "a" + bytes({0x00, 0x07, 0x1B, 0x1D, 0x1E, 0x1F}) + "b", "ab", EXIT_DROPPED},
      {"Ctrl-Z bytes ending the file are its end mark", "a\r\n\x1a\x1a\x1a", "a" + HNL, EXIT_OK},
      {"Ctrl-Z inside the text is a control byte",
       "a\x1a"
       "b",
       "ab", EXIT_DROPPED},
  };
  for (const ReadCase &c : cases) {
    std::string out;
    // A row that expects EXIT_DROPPED still has its output checked: the bytes that survive must be
    // right.
    EXPECT_EQ(readText(c.text, &out), c.exitCode) << c.what;
    EXPECT_EQ(shown(out), shown(textOpening() + c.expected)) << c.what;
  }
}

TEST_F(TxtRead, LineEndsAtEveryBufferBoundary) {
  // A CR LF split by the end of the input buffer is still one line end.
  for (size_t before : {8190u, 8191u, 8192u, 16383u}) {
    std::string text = std::string(before, 'x') + "\r\ny";
    std::string out;
    ASSERT_EQ(readText(text, &out), EXIT_OK) << before;
    EXPECT_EQ(out, textOpening() + std::string(before, 'x') + code("HNL") + "y") << before;
  }
}

TEST_F(TxtRead, Utf8AndCodePage437) {
  const std::string BOM = "\xEF\xBB\xBF";
  auto ucs = [](int value) { return code("UCS", {std::to_string(value)}); };
  // Without a mark, one bad byte changes the reading of the whole file: the lone 82h turns C3h A9h
  // into U+251C and U+2310 instead of 233. With a mark the file stays UTF-8, and the cut-off E2h
  // 82h gives one U+FFFD for each byte.
  const ReadCase cases[] = {
      {"byte-order mark dropped, characters by value", BOM + "caf\xC3\xA9", "caf" + ucs(233),
       EXIT_OK},
      {"the mark alone is an empty text", BOM, "", EXIT_OK},
      {"valid UTF-8 without a mark: two, three and four bytes",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", ucs(233) + ucs(8364) + ucs(128512), EXIT_OK},
      {"a byte that is no UTF-8 makes the whole file code page 437", "\xC3\xA9 caf\x82",
       ucs(0x251C) + ucs(0x2310) + " caf" + ucs(233), EXIT_OK},
      {"an overlong form is no UTF-8", "\xC0\xAF", ucs(0x2514) + ucs(187), EXIT_OK},
      {"a surrogate is no UTF-8", "\xED\xA0\x80", ucs(0x3C6) + ucs(225) + ucs(199), EXIT_OK},
      {"a sequence cut off by the end is no UTF-8", "a\xE2\x82", "a" + ucs(0x393) + ucs(233),
       EXIT_OK},
      {"two bytes of a mark are code page 437", "\xEF\xBB", ucs(0x2229) + ucs(0x2557), EXIT_OK},
      {"after a mark, bytes that are no character become U+FFFD with the warning",
       BOM + "a\xFF" + "b\xE2\x82", "a" + ucs(0xFFFD) + "b" + ucs(0xFFFD) + ucs(0xFFFD),
       EXIT_DROPPED},
      {"a C1 control character is dropped with the warning", "\xC2\x85x\xC3\xA9", "x" + ucs(233),
       EXIT_DROPPED},
      {"line ends and tabs as in code page 437", BOM + "\xC3\xA9\r\n\t",
       ucs(233) + code("HNL") + code("TAB"), EXIT_OK},
  };
  for (const ReadCase &c : cases) {
    std::string out;
    EXPECT_EQ(readText(c.text, &out), c.exitCode) << c.what;
    EXPECT_EQ(shown(out), shown(textOpening() + c.expected)) << c.what;
  }
}

TEST_F(TxtRead, Utf8SequencesAcrossBlockBoundaries) {
  // The check reads 64 KiB blocks, the conversion 8 KiB ones: a character
  // cut by either is still one character, and the file still UTF-8.
  for (size_t before : {8190u, 8191u, 65534u, 65535u, 65533u}) {
    std::string text = std::string(before, 'x') + "\xF0\x9F\x98\x80y";
    std::string out;
    ASSERT_EQ(readText(text, &out), EXIT_OK) << before;
    EXPECT_EQ(out, textOpening() + std::string(before, 'x') + code("UCS", {"128512"}) + "y")
        << before;
  }
  // A byte that is no UTF-8 far behind the first character decides as well.
  std::string text = "\xC3\xA9" + std::string(100000, 'x') + "\x82";
  std::string out;
  ASSERT_EQ(readText(text, &out), EXIT_OK);
  // 9500 and 8976 are C3h and A9h in code page 437. The deciding 82h lies at offset 100002, in the
  // second 64 KiB block, so the first block alone cannot settle how the first character is read.
  EXPECT_EQ(out, textOpening() + code("UCS", {"9500"}) + code("UCS", {"8976"}) +
                     std::string(100000, 'x') + code("UCS", {"233"}));
}

TEST_F(TxtRead, DeleteOptionKeepsASourceThatLostBytes) {
  std::string out;
  ASSERT_EQ(readText("clean\r\n", &out, {"/N", "/B", "/D"}), EXIT_OK);
  EXPECT_FALSE(fs::exists("IN.TXT"));
  // readText writes IN.TXT anew, so the deletion above does not carry over.
  ASSERT_EQ(readText("bell\x07", &out, {"/N", "/B", "/D"}), EXIT_DROPPED);
  EXPECT_TRUE(fs::exists("IN.TXT"));
}

TEST_F(TxtRead, FrameErrors) {
  std::string out;
  std::vector<std::string> words = {"txtread", "MISSING.TXT", "/N", "/B"};
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  EXPECT_EQ(txtrRun(4, argv.data()), EXIT_OPEN_DOCUMENT);
  // This list replaces the default options, so /N is missing and the run is refused.
  EXPECT_EQ(readText("x", &out, {"/B"}), EXIT_ARGUMENTS);
}

}  // namespace
