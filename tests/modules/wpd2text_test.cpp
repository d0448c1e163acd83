// libwpd's wpd2text, written by nobody here, reads what wp3write writes.
// libwpd rejects a whole document when one function group has another length
// than WordPerfect gives it, so each document below uses those lengths, and
// a document it accepts shows that every group wp3write wrote had its length.
#include <cstdio>
#include <string>
#include <vector>

#include "wp3_support.h"

using namespace wp3test;

namespace {

constexpr const char *WPD2TEXT = "/usr/bin/wpd2text";

class Wpd2Text : public Wp3Folder {
 protected:
  void SetUp() override {
    Wp3Folder::SetUp();
    ASSERT_TRUE(fs::exists(WPD2TEXT)) << "wpd2text is missing: install libwpd-tools";
  }
  // wpd2text's text of the file, and its exit status in *status.
  static std::string textOf(const char *file, int *status) {
    std::string command = std::string(WPD2TEXT) + " " + file + " 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    std::string text;
    if (p == nullptr) return text;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, p)) > 0) text.append(block, n);
    *status = pclose(p);
    return text;
  }
};

struct OracleCase {
  const char *what;
  std::string intermediate;  // after the opening codes of wp3read
  std::string text;
};

TEST_F(Wpd2Text, ReadsWhatWp3WriteWrites) {
  const OracleCase cases[] = {
      {"text, hard returns and tabs", "Hello world" + code("HNL") + "Second" + code("TAB") + "tab",
       "Hello world\nSecond\ttab\n"},
      {"attributes",
       "Bold " + code("BBT") + "here" + code("EBT") + " and " + code("BUL") + "ul" + code("EUL") +
           code("HNL"),
       "Bold here and ul\n"},
      {"soft return after blanks", "soft  " + code("SNL") + "next", "soft\nnext\n"},
      {"soft return inside a temporary margin",
       code("STM", {"1", "2"}) + "ind  " + code("SNL") + "more" + code("ETM", {"1", "2"}) +
           code("HNL") + "after",
       "ind more\nafter\n"},
      {"footnote", "x" + code("FTN", {"1", "2", "4", "5"}) + "Note text" + code("EFT") + " y",
       "x y\n"},
      {"header",
       code("HF1", {"02", "3", "10", "74", "0", "64"}) + "Head #" + code("HFX", {"3", "02"}) +
           "Body",
       "Body\n"},
      {"halved and doubled numbers, LRT",
       code("CEP", {"3"}) + "cen" + code("HNL") + code("SFL", {"1", "2", "3", "4"}) +
           code("STP", {"3", "4"}) + code("LRT", {"5", "7"}) + "z",
       "cen\nz\n"},
      {"super- and subscripts, hard space",
       "Mr." + code("HSP") + "Smith" + code("SPS") + "23" + code("EPS") + "x" + code("SBS") + "i" +
           code("EBS"),
       "Mr.Smith23xi\n"},
      {"document code with 22 numbers",
       code("DC ", {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1",
                    "9", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}) +
           "dc",
       "dc\n"},
      {"every group of a fixed length, with that length",
       code("RSP", {"1", "2"}) + code("LMR", {"1"}) + code("CTX", {"1", "2", "3"}) +
           code("AFR", {"1", "2", "3"}) + code("RHZ", {"1", "2", "3", "4"}) +
           code("SPP", {"1", "2"}) + code("SPN", {"1", "2", "3", "4"}) +
           code("PCP", {"1", "2", "3", "4", "5", "6"}) + code("SPF", {"1", "2", "3", "4"}) +
           code("SPC", {"01"}) + code("SFN", {"1", "2"}) + code("AHL", {"1", "2"}) +
           code("LPI", {"6", "6"}) + code("SXT", {"1", "2", "3", "4"}) + code("SAC", {"01", "02"}) +
           code("SLR", {"1", "2"}) + code("SUM", {"1", "2"}) + code("SFB", {"1", "2"}) + "text",
       "text\n"},
      {"unhandled and skipped codes leave nothing", "a" + code("BKP", {"1"}) + code("SOD") + "b",
       "ab\n"},
  };
  for (const OracleCase &c : cases) {
    std::string out;
    ASSERT_EQ(writeDocument(readerOpening() + c.intermediate, &out), EXIT_OK) << c.what;
    int status = -1;
    std::string text = textOf("OUT.WP", &status);
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

TEST_F(Wpd2Text, ReadsADocumentAfterBothModules) {
  std::string doc = "Dear Sir," + bytes({0x0A}) + "Thank you " + bytes({0x0D}) + "for the " +
                    bytes({0x9D}) + "letter" + bytes({0x9C}) + "." + bytes({0x0A});
  doc += bytes({0xD1, 0x02, 0x06, 0xFF, 0xFF, 0x0A, 0x4A}) + "Page " +
         bytes({0x0E, 0xFF, 0x06, 0x02, 0xD1});
  doc += "See" + bytes({0xD2, 1, 2, 3, 4, 5}) + "a note" + bytes({0xD2}) + " below" +
         bytes({0xA9}) + "here";
  doc += bytes({0xCC, 5, 0, 0xCC}) + "Item" + bytes({0xDE, 5, 0, 0xDE, 0x0A});
  std::string intermediate, out;
  ASSERT_EQ(readDocument(doc, &intermediate), EXIT_OK);
  ASSERT_EQ(writeDocument(intermediate, &out), EXIT_OK);
  int status = -1;
  EXPECT_EQ(textOf("OUT.WP", &status),
            "Dear Sir,\nThank you\nfor the letter.\nSee below-hereItem\n");
  EXPECT_EQ(status, 0);
}

// The words of wpd2text's text, in order. The hard hyphen 0xA9 becomes "-"
// on the way, which wpd2text does not show in the original: hyphens are left
// out on both sides.
std::vector<std::string> wordsOf(const std::string &text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else if (c != '-') {
      word += c;
    }
  }
  return words;
}

// Real WordPerfect 4.x documents that a converter of its own (wp2latex)
// ships as examples, with functions neither module has a code for (extended
// characters 0xE1 holding every byte, footnotes 0xE2, tab sets 0xF1 ...):
// after wp3read and wp3write, wpd2text reads the document with the same
// words in the same order.
TEST_F(Wpd2Text, RealDocumentsComeThrough) {
  const char *const documents[] = {"/usr/share/doc/wp2latex/examples/torture4.wp"};
  for (const char *path : documents) {
    ASSERT_TRUE(fs::exists(path)) << path << " is missing: install wp2latex";
    int status = -1;
    std::string original = textOf(path, &status);
    ASSERT_EQ(status, 0) << path;
    ASSERT_GT(wordsOf(original).size(), 100u) << path;
    std::string intermediate, out;
    ASSERT_EQ(readDocument(readFile(path), &intermediate), EXIT_OK) << path;
    ASSERT_EQ(writeDocument(intermediate, &out), EXIT_OK) << path;
    std::string converted = textOf("OUT.WP", &status);
    EXPECT_EQ(status, 0) << path;
    EXPECT_TRUE(wordsOf(converted) == wordsOf(original)) << path << "\n" << converted;
  }
}

TEST_F(Wpd2Text, ReadsCodesOfTheWrongLengthFromAForeignFile) {
  // The check the oracle makes: STP carries two bytes in WordPerfect, so a
  // document with three would be refused whole. wp3write writes every
  // function of fixed length at its length, whatever the intermediate file
  // holds; a footnote left open is closed (wpd2text shows no footnote
  // text, but an open one would make it refuse the document).
  std::string out;
  ASSERT_EQ(
      writeDocument(readerOpening() + "ok" + code("STP", {"1", "2", "3"}) + " then " +
                        code("RSM", {"10"}) + "more" + code("FTN", {"1", "2", "4", "5"}) + "note",
                    &out),
      EXIT_OK);
  int status = -1;
  EXPECT_EQ(wordsOf(textOf("OUT.WP", &status)), (std::vector<std::string>{"ok", "then", "more"}));
  EXPECT_EQ(status, 0);
}

}  // namespace
