// WordPerfect 4.x content through the WordPerfect modules: extended
// characters, footnotes and endnotes, the page number of header text, and
// documents of later versions that wp3read refuses.
#include <iconv.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

#include "modules/common/wpcharset.h"
#include "wp3_support.h"

using namespace wp3test;

namespace {

class Wp4Content : public Wp3Folder {};

// The Unicode value of one UTF-8 character at s, or 0 when s is not one.
uint32_t utf8Value(const std::string &s) {
  const auto *b = reinterpret_cast<const unsigned char *>(s.data());
  if (s.size() == 1) return b[0];
  if (s.size() == 2) return (b[0] & 0x1Fu) << 6 | (b[1] & 0x3Fu);
  if (s.size() == 3) return (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
  return 0;
}

// The UTF-8 characters of text, one string each.
std::vector<std::string> utf8Characters(const std::string &text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// The glyphs IBM's PC shows for 01h-1Fh, then 7Fh.
const char GLYPHS[] = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂";

TEST_F(Wp4Content, EveryExtendedCharacterHasItsUnicodeValue) {
  // 80h-FFh as the C library's own IBM437 converter reads them.
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int c = 0x80; c < 0x100; c++) {
    char in = static_cast<char>(c);
    uint32_t out = 0;
    char *ip = &in, *op = reinterpret_cast<char *>(&out);
    size_t il = 1, ol = 4;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << c;
    EXPECT_EQ(wpExtendedUnicode(static_cast<uint8_t>(c)), out) << c;
  }
  iconv_close(cd);
  std::vector<std::string> glyphs = utf8Characters(GLYPHS);
  ASSERT_EQ(glyphs.size(), 32u);
  for (int c = 1; c < 0x20; c++)
    EXPECT_EQ(wpExtendedUnicode(static_cast<uint8_t>(c)), utf8Value(glyphs[c - 1])) << c;
  EXPECT_EQ(wpExtendedUnicode(0x7F), utf8Value(glyphs[31]));
  for (int c = 0x20; c < 0x7F; c++) EXPECT_EQ(wpExtendedUnicode(static_cast<uint8_t>(c)), c);
  // 00h has no character: it travels as the value 0.
  EXPECT_EQ(wpExtendedUnicode(0), 0u);
  // Back: every character from its value, and values the set lacks.
  for (int c = 0; c < 0x100; c++) {
    uint8_t back = 0xAA;
    ASSERT_TRUE(wpExtendedFromUnicode(wpExtendedUnicode(static_cast<uint8_t>(c)), &back)) << c;
    EXPECT_EQ(back, c);
  }
  for (uint32_t u : {0x20ACu, 0x00C0u, 0x0153u, 0x10FFFFu, 0x0001u, 0x0Au}) {
    uint8_t back;
    EXPECT_FALSE(wpExtendedFromUnicode(u, &back)) << u;
  }
}

std::string ucs(uint32_t value) { return code("UCS", {std::to_string(value)}); }

TEST_F(Wp4Content, DocumentsBecomeCodes) {
  const struct {
    const char *what;
    std::string document;
    std::string expected;
  } cases[] = {
      {"extended characters, 00h and the closing byte itself among them",
       "caf" + bytes({0xE1, 0x82, 0xE1, 0xE1, 0x00, 0xE1, 0xE1, 0xE1, 0xE1, 0xE1, 0x01, 0xE1}),
       "caf" + ucs(0xE9) + ucs(0) + ucs(0xDF) + ucs(0x263A)},
      {"an extended character group of another shape travels as HEX codes",
       bytes({0xE1, 0x41, 0x42, 0xE1}) + "x", codeRaw("HEX", "E14142E1") + "x"},
      {"a lone 0xE1 at the end", "a" + bytes({0xE1, 0x82}),
       "a" + codeRaw("HEX", "E1") + code("ERJ")},
      {"a footnote: number, lines, margins and its bytes, then its text",
       "a" + bytes({0xE2, 0x00, 0x04, 0x00, 0x00, 0x02, 0x05, 0xFF, 0x0A, 0x4A, 0x8D}) + "Note." +
           bytes({0x94}) + "u" + bytes({0x95, 0xE2}) + "b",
       "a" + code("FTN", {"512", "2", "10", "74", "00", "04", "00", "00", "02", "05"}) +
           code("FN ") + "Note." + code("BUL") + "u" + code("EUL") + code("EFT") + "b"},
      {"an endnote numbered by characters has the number 0",
       bytes({0xE2, 0x03, 0x01, 0x2A, 0x00, 0x01, 0x00, 0xFF, 0x00, 0x00}) + "End" + bytes({0xE2}),
       code("FTN", {"0", "1", "0", "0", "03", "01", "2A", "00", "01", "00"}) + "End" + code("EFT")},
      {"a note left open at the end is closed there",
       bytes({0xE2, 0x00, 0x00, 0x01, 0x00, 0x01, 0xFF, 0x00, 0x00}) + "open",
       code("FTN", {"1", "1", "0", "0", "00", "00", "01", "00", "01"}) + "open" + code("EFT")},
      {"a note group without its margins travels as HEX codes",
       bytes({0xE2, 0x00, 0x00, 0xE2}) + "x", codeRaw("HEX", "E20000E2") + "x"},
      {"page number and flush right in header text",
       bytes({0xD1, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}) + "Page " +
           bytes({0x02, 0xC4, 0x0A, 0x4D, 0x46, 0xC4}) + "R" + bytes({0xFF, 0x02, 0x04, 0xD1}) +
           bytes({0x02}),
       code("HF2", {"00", "0", "0", "0", "0", "02"}) + "Page " + code("PGN") +
           code("AFR", {"10", "77", "70"}) + "R" + code("HFX", {"1", "04"}) + codeRaw("HEX", "02")},
  };
  for (const auto &c : cases) {
    std::string out;
    ASSERT_EQ(readDocument(c.document, &out), EXIT_OK) << c.what;
    EXPECT_EQ(shown(out.substr(readerOpening().size())), shown(c.expected)) << c.what;
  }
}

TEST_F(Wp4Content, WordPerfectToWordPerfectKeepsThem) {
  // Every extended character, a footnote, an endnote and a header with its
  // page number come back byte for byte.
  std::string doc = "x";
  for (int c = 0; c < 256; c++) doc += bytes({0xE1, c, 0xE1});
  doc += bytes({0xE2, 0x00, 0x04, 0x00, 0x00, 0x02, 0x05, 0xFF, 0x0A, 0x4A, 0x8D}) + "Note" +
         bytes({0xE2});
  doc +=
      bytes({0xE2, 0x02, 0x00, 0x01, 0x01, 0x01, 0x00, 0xFF, 0x00, 0x00}) + "End" + bytes({0xE2});
  doc += bytes({0xD1, 0x00, 0x00, 0xFF, 0xFF, 0x0A, 0x4A}) + "Page " +
         bytes({0x02, 0xFF, 0x02, 0x04, 0xD1}) + "y";
  std::string intermediate, out;
  ASSERT_EQ(readDocument(doc, &intermediate), EXIT_OK);
  ASSERT_EQ(writeDocument(intermediate, &out), EXIT_OK);
  EXPECT_EQ(shown(out), shown(writerOpening() + doc));
}

TEST_F(Wp4Content, CharactersWordPerfectLacksAreLeftOutAndListed) {
  std::string out;
  const std::string in = code("DID", {"12"}) + "caf" + ucs(0xE9) + "s" + ucs(0x20AC) + ucs(0x1F600);
  EXPECT_EQ(writeDocument(in, &out, {"/PE", "/B", "/N"}), EXIT_DROPPED);
  EXPECT_EQ(shown(out), shown("caf" + bytes({0xE1, 0x82, 0xE1}) + "s"));
  std::string list = readFile("EXCEPT.LST");
  EXPECT_NE(list.find("At location         7 in file ==>   <UCS8364|>\r\n"), std::string::npos)
      << list;
  EXPECT_NE(list.find("<UCS128512|>\r\n"), std::string::npos) << list;
  EXPECT_EQ(writeDocument(in, &out, {"/PC", "/B", "/N"}), EXIT_DROPPED);
  EXPECT_EQ(shown(out), shown("caf" + bytes({0xE1, 0x82, 0xE1}) + "s<UCS8364|> <UCS128512|> "));
  // Without an option the character is left out all the same.
  EXPECT_EQ(writeDocument(in, &out), EXIT_DROPPED);
  EXPECT_EQ(shown(out), shown("caf" + bytes({0xE1, 0x82, 0xE1}) + "s"));
}

TEST_F(Wp4Content, LaterVersionsAreRefused) {
  const std::string later[] = {
      bytes({0xFF}) + "WPC" + bytes({0x10, 0, 0, 0, 1, 0x0A}) + "text",  // 5.x, 6.x
      bytes({0xFF}) + "WPC",                                             // the prefix alone
  };
  for (const std::string &doc : later) {
    writeFile("QVL99INT.TMP", "old");
    std::string out;
    EXPECT_EQ(readDocument(doc, &out), EXIT_LATER_VERSION);
    // Nothing written: what stood there stays as it was.
    EXPECT_EQ(out, "old");
  }
  // Anything else that begins like it is a document of this reader.
  const std::string notLater[] = {bytes({0xFF}) + "WP", bytes({0xFF}) + "WPD", "WPC",
                                  bytes({0xFF, 0xFF}) + "WPC"};
  for (const std::string &doc : notLater) {
    std::string out;
    EXPECT_EQ(readDocument(doc, &out), EXIT_OK) << shown(doc);
  }
  std::string out;
  ASSERT_EQ(readDocument(bytes({0xFF}) + "WP", &out), EXIT_OK);
  EXPECT_EQ(shown(out), shown(readerOpening() + codeRaw("HEX", "FF") + "WP"));
}

// What the program says on standard error, and its exit status.
std::string standardError(const std::string &command, int *status) {
  FILE *p = popen((command + " 2>&1 >/dev/null").c_str(), "r");
  std::string text;
  if (p == nullptr) return text;
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, p)) > 0) text.append(block, n);
  *status = pclose(p);
  return text;
}

TEST_F(Wp4Content, TheProgramSaysWhyOnStandardErrorFromTheShell) {
  writeFile("NEW.WP", bytes({0xFF}) + "WPC" + bytes({0x10, 0, 0, 0}));
  const std::string program = std::string(ZTMAC_BIN_DIR) + "/QVLWP3F.EXE NEW.WP /N /B";
  int status = -1;
  std::string said = standardError("env -u ZTMAC_VIDEO_FD " + program, &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_LATER_VERSION) << status;
  EXPECT_NE(said.find("WordPerfect 5.0 or later"), std::string::npos) << said;
  EXPECT_NE(said.find("QVLWPDF.EXE"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists("QVL99INT.TMP"));
  // Started by ZTMAC (its screen named in the environment) it stays quiet:
  // ZTMAC shows the exit code's text itself.
  said = standardError("ZTMAC_VIDEO_FD=99 " + program, &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_LATER_VERSION) << status;
  EXPECT_EQ(said, "");
}

}  // namespace
