// A WordPerfect 3.0 document through wp3read and then wp3write.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "modules/common/grouplength.h"
#include "platform/modfile.h"
#include "wp3_support.h"

using namespace wp3test;

namespace {

class Wp3RoundTrip : public Wp3Folder {
 protected:
  // The document after wp3read and wp3write, both in this process.
  static std::string roundTrip(const std::string &document) {
    std::string intermediate, out;
    EXPECT_EQ(readDocument(document, &intermediate), EXIT_OK);
    EXPECT_EQ(writeDocument(intermediate, &out), EXIT_OK);
    return out;
  }
};

// Made only of what both modules carry unchanged.
std::string unchangedDocument() {
  std::string d = "Dear Sir," + bytes({0x0A}) + "a line" + bytes({0x09}) + "after a tab " +
                  bytes({0x09}) + "x" + bytes({0x0A});
  // Every single-byte function but 0x0D, 0x9E, 0x9F, 0xA0 and 0xA9, those
  // without a code among them.
  for (int b : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x0B, 0x0C, 0x0E, 0x11,
                0x12, 0x13, 0x14, 0x15, 0x16, 0x19, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F})
    d += bytes({b, 'm'});
  for (int b = 0x80; b <= 0xBF; b++) {
    bool single = (b < 0xBC || b > 0xBD) && b != 0x9E && b != 0x9F && b != 0xA0 && b != 0xA9;
    if (single) d += bytes({b}) + "t";
  }
  // Functions without a code, whole: at the length the format gives them
  // (the closing byte among the parameters too), or, for one of variable
  // length, up to the next same byte.
  d += bytes({0xE1, 0xE1, 0xE1, 0xE1, 0x0A, 0xE1, 0xE1, 0xC0, 0xE1, 0xE1, 0x06, 0xE1});
  d += bytes({0xE2, 0x01, 0x1B, 0x1E}) + "note" + bytes({0x8D, 0xC0, 0xE2});
  d += bytes({0xF1}) + std::string(104, '\x05') + bytes({0xF1, 0xFE, 0xFE});
  // Margins, spacing and the other decimal lists (0xCD aside: it comes
  // back as 0xDE).
  // Each at the length WordPerfect gives it (0xDC and 0xDF have none).
  for (int b : {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xCB, 0xD3, 0xD4, 0xD5, 0xD6,
                0xD9, 0xDA, 0xDB, 0xDC, 0xDF}) {
    int length = wpFunctionLength(static_cast<uint8_t>(b));
    d += static_cast<char>(b);
    for (int i = 0; i < (length > 0 ? length - 2 : 3); i++) d += "\x0a\x00\xff\x01"[i % 4];
    d += static_cast<char>(b);
  }
  // The document code: 22 bytes, the twelfth at most 5.
  d += bytes({0xDD});
  for (int i = 0; i < 22; i++) d += static_cast<char>(i == 11 ? 5 : 0x30 + i);
  d += bytes({0xDD});
  // A tab set and the other hex lists.
  d += bytes({0xC9});
  for (int i = 0; i < 40; i++) d += static_cast<char>(i * 7);
  d += bytes({0xC9, 0xCF, 0xFE, 0xCF, 0xD7, 0x02, 0xD7, 0xD8, 0x01, 0xFE, 0xD8});
  // A temporary margin ended by 0xDE, with text in between.
  d += bytes({0xCC, 0x05, 0x00, 0xCC}) + "indented" + bytes({0xDE, 0x05, 0x00, 0xDE});
  // Even values where the reader halves: CEP, STP, and SFL's second and fourth.
  d += bytes({0xCA, 0x06, 0xCA, 0xCE, 0x0A, 0x14, 0xCE, 0xD0, 0x01, 0x02, 0x03, 0x04, 0xD0});
  // The two bytes of LRT.
  d += bytes({0xE0, 0x05, 0x47, 0xE0});
  // Super- and subscript runs.
  d += "E=mc" + bytes({0xBC, '2', 0xBC, ' ', 0xBC, 'x'}) + "H" + bytes({0xBD, '2'}) + "O";
  // Merge codes, nested ones included.
  d += bytes({0x06}) + "field" + "^" + bytes({0x10}) + "name" + bytes({0x09, 0x0F}) + "in" +
       bytes({0x0F, 0x10, 0x07}) + "q" + bytes({0x06}) + "f^" + bytes({0x07});
  return d + "The end." + bytes({0x0A});
}

TEST_F(Wp3RoundTrip, UnchangedDocumentComesBackByteForByte) {
  const std::string doc = unchangedDocument();
  EXPECT_EQ(shown(roundTrip(doc)), shown(writerOpening() + doc));
}

// Merge texts inside one another, depth of them, their bytes 0x10, 0x0F and
// 0x07 in turn, around "x" (without it when empty): the document, and the
// intermediate codes wp3read makes of it.
const int MERGE_BYTES[3] = {0x10, 0x0F, 0x07};
const char *const MERGE_CODES[3] = {"MG3", "MG6", "MG9"};

std::string nestedDocument(int depth, bool empty = false) {
  std::string opening, closing;
  for (int i = 0; i < depth; i++) {
    opening += static_cast<char>(MERGE_BYTES[i % 3]);
    closing.insert(closing.begin(), static_cast<char>(MERGE_BYTES[i % 3]));
  }
  return opening + (empty ? "" : "x") + closing;
}

std::string nestedIntermediate(int depth) {
  std::string s;
  for (int i = 0; i < depth; i++) s += std::string("\x1b\x1d") + MERGE_CODES[i % 3];
  s += "x";
  for (int i = 0; i < depth; i++) s += "\x1f\x1e";
  return s;
}

TEST_F(Wp3RoundTrip, DeepNestingConvertsExactly) {
  for (int depth : {49, 51, 5000}) {
    std::string intermediate, out;
    EXPECT_EQ(readDocument(nestedDocument(depth), &intermediate), EXIT_OK) << depth;
    EXPECT_TRUE(intermediate == readerOpening() + nestedIntermediate(depth)) << depth;
    EXPECT_EQ(writeDocument(intermediate, &out), EXIT_OK) << depth;
    EXPECT_TRUE(out == writerOpening() + nestedDocument(depth)) << depth;
  }
}

// Past the limit neither module loses text silently: the reader carries the
// deepest function as HEX codes (and keeps its source under "/D"), the
// writer passes over the deepest code; both end with 12.
TEST_F(Wp3RoundTrip, NestingPastTheLimitEndsWithAWarning) {
  const int depth = WP3R_MAX_NESTING + 1;
  std::string intermediate;
  EXPECT_EQ(readDocument(nestedDocument(depth), &intermediate, {"/N", "/D"}), EXIT_DROPPED);
  EXPECT_TRUE(fs::exists("DOC.WP"));
  char hex[8];
  std::snprintf(hex, sizeof hex, "HEX%02X", MERGE_BYTES[(depth - 1) % 3]);
  const std::string deepest = code(hex);
  std::string expected = nestedIntermediate(depth - 1);
  expected.insert(expected.find('x'), deepest);
  expected.insert(expected.find('x') + 1, deepest);
  EXPECT_TRUE(intermediate == readerOpening() + expected);

  std::string out;
  EXPECT_EQ(writeDocument(nestedIntermediate(WP3W_MAX_NESTING + 1), &out), EXIT_DROPPED);
  EXPECT_TRUE(out == nestedDocument(WP3W_MAX_NESTING, true));
}

struct ChangedCase {
  const char *what;
  std::string document;
  std::string expected;  // after the margin reset and the tab set
};

TEST_F(Wp3RoundTrip, WhatTheTwoModulesChange) {
  const ChangedCase cases[] = {
      // A soft return loses the blanks before it and becomes a hard return,
      // or stays 0x0D inside a temporary margin.
      {"soft returns",
       "word  " + bytes({0x0D}) + "next" + bytes({0xCC, 5, 0, 0xCC}) + "in " +
           bytes({0x0D, 'x', 0xDE, 5, 0, 0xDE, 'y', 0x0D}),
       "word\nnext" + bytes({0xCC, 5, 0, 0xCC}) + "in" +
           bytes({0x0D, 'x', 0xDE, 5, 0, 0xDE, 'y', 0x0A})},
      {"a blank before a hard return", "a " + bytes({0x0A}), "a\n"},
      // The header's two bytes after the first number come back as 0xFF,
      // the halved numbers lose their lowest bit.
      {"header",
       bytes({0xD1, 0x02, 0x07, 0x00, 0x00, 0x0A, 0x4A}) + "Page " +
           bytes({0x0E, 0xFF, 0x07, 0x02, 0xD1}),
       bytes({0xD1, 0x02, 0x06, 0xFF, 0xFF, 0x0A, 0x4A}) + "Page " +
           bytes({0x0E, 0xFF, 0x06, 0x02, 0xD1})},
      // A footer's bytes after the definition byte of its end are dropped.
      {"footer",
       bytes({0xD1, 0x01, 0x04, 0xFF, 0xFF, 0x0C, 0x48}) + "Foot" +
           bytes({0xFF, 0x04, 0x01, 0x03, 0xD1}),
       bytes({0xD1, 0x01, 0x04, 0xFF, 0xFF, 0x0C, 0x48}) + "Foot" +
           bytes({0xFF, 0x04, 0x01, 0xD1})},
      {"empty header left out",
       "a" + bytes({0xD1, 0x02, 0x04, 0xFF, 0xFF, 0xFF, 0x04, 0x02, 0xD1}) + "b", "ab"},
      // A footnote's third byte comes back as 0xFF; its page number (0x0E)
      // becomes "#".
      {"footnote", "x" + bytes({0xD2, 1, 2, 3, 4, 5}) + "See p." + bytes({0x0E, 0xD2}) + "y",
       "x" + bytes({0xD2, 1, 2, 0xFF, 4, 5}) + "See p.#" + bytes({0xD2}) + "y"},
      {"hard spaces", "Mr." + bytes({0xA0}) + "X" + bytes({0xA0}) + "y",
       "Mr." + bytes({0xA0}) + "X y"},
      {"0x9E and 0x9F change places", bytes({0x9E, 0x9F}), bytes({0x9F, 0x9E})},
      {"0xA9 becomes a hyphen", "a" + bytes({0xA9}) + "b", "a-b"},
      {"odd values lose their lowest bit", bytes({0xCA, 0x07, 0xCA, 0xD0, 1, 3, 5, 7, 0xD0}),
       bytes({0xCA, 0x06, 0xCA, 0xD0, 1, 2, 5, 6, 0xD0})},
      {"0xCD comes back as 0xDE", bytes({0xCD, 1, 2, 0xCD}), bytes({0xDE, 1, 2, 0xDE})},
      // WordPerfect gives 0xE5 23 bytes: held at 3 it would spoil the
      // document after it.
      {"a function of fixed length at another length comes back without its own bytes",
       "a" + bytes({0xE5, 0x01, 0xE5}) + "b", "a" + bytes({0x01}) + "b"},
      {"a function without a code that does not end comes back without its first byte",
       "a" + bytes({0xE5, 0x01, 0xE1, 'x', 0xE1}) + "b",
       "a" + bytes({0x01, 0xE1, 'x', 0xE1}) + "b"},
  };
  for (const ChangedCase &c : cases)
    EXPECT_EQ(shown(roundTrip(c.document)), shown(writerOpening() + c.expected)) << c.what;
}

TEST_F(Wp3RoundTrip, FailuresOfTheFilesEndTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Big enough that the conversion itself meets the failure, after the
  // buffers have been filled once.
  std::string doc;
  while (doc.size() < 100000) doc += unchangedDocument();
  std::string intermediate;
  ASSERT_EQ(readDocument(doc, &intermediate), EXIT_OK);
  const std::string here = fs::current_path().string() + "/";
  struct Case {
    const char *what;
    int role;
    const char *document;
    const char *faultyFile;
    int fault;
    int exitCode;
  } cases[] = {
      {"reader: read error", MODULE_FROM, "DOC.WP", "DOC.WP", MODFILE_FAULT_READ, EXIT_READ},
      {"reader: write error", MODULE_FROM, "DOC.WP", "QVL99INT.TMP", MODFILE_FAULT_WRITE,
       EXIT_WRITE},
      {"writer: read error", MODULE_TO, "OUT.WP", "QVL99INT.TMP", MODFILE_FAULT_READ, EXIT_READ},
      {"writer: write error", MODULE_TO, "OUT.WP", "OUT.WP", MODFILE_FAULT_WRITE, EXIT_WRITE},
      {"writer: disk full", MODULE_TO, "/dev/full", "", MODFILE_FAULT_NONE, EXIT_DISK_FULL},
  };
  for (const Case &c : cases) {
    writeFile("DOC.WP", doc);
    writeFile("QVL99INT.TMP", intermediate);
    modFileInjectFault((here + c.faultyFile).c_str(), c.fault);
    int exitCode = c.role == MODULE_FROM
                       ? run("wp3read", c.role, wp3rConvert, c.document, {"/N", "/D"})
                       : run("wp3write", c.role, wp3wConvert, c.document, {"/N", "/B"});
    modFileInjectFault("", MODFILE_FAULT_NONE);
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    // Nothing is deleted after a failure.
    EXPECT_TRUE(fs::exists("DOC.WP") && fs::exists("QVL99INT.TMP")) << c.what;
  }
}

// The programs under their module file names, as ZTMAC runs them.
TEST_F(Wp3RoundTrip, ModuleProgramsUnderTheirFileNames) {
  const std::string bin = ZTMAC_BIN_DIR;
  const std::string doc = unchangedDocument();
  writeFile("LETTER.WP", doc);
  auto runProgram = [](const std::string &command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(runProgram(bin + "/QVLWP3F.EXE LETTER.WP /B /N"), 0);
  EXPECT_EQ(runProgram(bin + "/QVLWP3T.EXE BACK.WP /B /N"), 0);
  EXPECT_EQ(shown(readFile("BACK.WP")), shown(writerOpening() + doc));
  EXPECT_FALSE(fs::exists("QVL99INT.TMP"));
  EXPECT_EQ(runProgram(bin + "/wp3read LETTER.WP /T=sub.tmp /D /N"), 0);
  EXPECT_FALSE(fs::exists("LETTER.WP"));
  EXPECT_EQ(runProgram(bin + "/wp3write BACK2.WP /T=sub.tmp /N"), 0);
  EXPECT_EQ(readFile("BACK2.WP"), readFile("BACK.WP"));
  // The version answer, and a lone option refused.
  EXPECT_EQ(runProgram(bin + "/QVLWP3F.EXE '?'"), 255);
  EXPECT_EQ(runProgram(bin + "/QVLWP3T.EXE BACK.WP /B"), 9);
  FILE *p = popen((bin + "/QVLWP3T.EXE '?'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char answer[80] = {};
  size_t n = std::fread(answer, 1, sizeof answer - 1, p);
  pclose(p);
  EXPECT_EQ(std::string(answer, n), "QUORVEL Module version = Word Perfect 3.0 ");
}

}  // namespace
