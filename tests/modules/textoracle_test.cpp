// The plain-text and RTF modules against programs nobody here wrote: unrtf
// and LibreOffice read the RTF, libwpd's wpd2text reads the WordPerfect
// document whose text txtwrite writes; and text comes back from a trip
// through WordPerfect.
#include "text_support.h"

using namespace texttest;

namespace {

constexpr const char *UNRTF = "/usr/bin/unrtf";
constexpr const char *SOFFICE = "/usr/bin/soffice";
constexpr const char *WPD2TEXT = "/usr/bin/wpd2text";

class TextOracle : public TextFolder {
 protected:
  void SetUp() override {
    TextFolder::SetUp();
    for (const char *tool : {UNRTF, SOFFICE, WPD2TEXT})
      ASSERT_TRUE(fs::exists(tool)) << tool
                                    << " is missing: install unrtf, libreoffice-writer-nogui "
                                       "and libwpd-tools (scripts/test does)";
  }

  // LibreOffice's conversion of file to format, read back; its own
  // profile in the test folder, so that runs never share one.
  std::string libreOffice(const char *file, const char *format, const char *extension) {
    std::string command = std::string(SOFFICE) + " -env:UserInstallation=file://" + dir.string() +
                          "/lo --headless --convert-to " + format + " --outdir " + dir.string() +
                          "/lo-out " + file + " >/dev/null 2>&1";
    int status = -1;
    commandOutput(command, &status);
    EXPECT_EQ(status, 0) << command;
    fs::path out = dir / "lo-out" / (fs::path(file).stem().string() + "." + extension);
    return readFile(out);
  }

  // WordPerfect document of the intermediate codes (after wp3read's
  // opening codes), written by wp3write into DOC.WP.
  static void wordPerfect(const std::string &intermediate) {
    std::string doc;
    ASSERT_EQ(writeDocument(readerOpening() + intermediate, &doc), EXIT_OK);
    fs::rename("OUT.WP", "DOC.WP");
  }

  // DOC.WP through wp3read and then the TO module into target.
  static std::string fromWordPerfect(int (*convert)(), const char *target) {
    std::string intermediate, out;
    EXPECT_EQ(run("wp3read", MODULE_FROM, wp3rConvert, "DOC.WP", {"/N", "/B"}), EXIT_OK);
    EXPECT_EQ(run("module", MODULE_TO, convert, target, {"/N", "/B"}), EXIT_OK);
    return readFile(target);
  }
};

// A letter with every code wp3write handles that changes what a reader sees.
std::string letter() {
  return code("HF2", {"00", "3", "10", "74", "0", "02"}) + "Headline" + code("HFX", {"3", "02"}) +
         code("CTX", {"1", "2", "3"}) + "Centred Title" + code("ECT") + code("HNL") + "Dear" +
         code("TAB") + "Reader" + code("HNL") + "This is " + code("BBT") + "bold" + code("EBT") +
         " and " + code("BUL") + "underlined" + code("EUL") + " text, soft" + code("SNL") +
         "wrapped" + code("HNL") + code("STM", {"5", "0"}) + "Indented words" +
         code("ETM", {"5", "0"}) + code("HNL") + "Water H" + code("SBS") + "2" + code("EBS") +
         "O and E mc" + code("SPS") + "2" + code("EPS") + " end" +
         code("FTN", {"1", "2", "4", "5"}) + "Footnote words" + code("EFT") + code("HNP") +
         "Second page " + code("AFR", {"1", "2", "3"}) + "flushed" + code("EAT") + code("HNL") +
         "Mr." + code("HSP") + "Smith" + code("HNL");
}

TEST_F(TextOracle, UnrtfReadsTheRtfOfALetter) {
  wordPerfect(letter());
  fromWordPerfect(rtfwConvert, "OUT.RTF");
  int status = -1;
  std::string html = commandOutput(std::string(UNRTF) + " --html OUT.RTF 2>/dev/null", &status);
  EXPECT_EQ(status, 0);
  // unrtf leaves headers and footers out of what it shows.
  for (const char *seen :
       {"<b>bold</b>", "<u>underlined</u>", "<sub>2</sub>", "<sup>2</sup>", "<center>Centred Title",
        "Footnote words", "Second page", "Mr.&nbsp;Smith"})
    EXPECT_NE(html.find(seen), std::string::npos) << seen << " in\n" << html;
}

TEST_F(TextOracle, LibreOfficeOpensTheRtfWithItsFormatting) {
  wordPerfect(letter());
  fromWordPerfect(rtfwConvert, "OUT.RTF");
  std::string text = libreOffice("OUT.RTF", "txt:Text", "txt");
  EXPECT_EQ(words(text),
            words("Centred Title Dear Reader This is bold and underlined text soft wrapped "
                  "Indented words Water H2O and E mc2 end1 Second page flushed Mr Smith"))
      << text;
  std::string html = libreOffice("OUT.RTF", "html", "html");
  // Each run of text in a tag of its own, as LibreOffice writes it.
  for (const char *seen :
       {"<b>bold</b>", "<u>(<[^>]*>)*underlined", "<sub>(<[^>]*>)*2<", "<sup>(<[^>]*>)*2<",
        "align=\"center\"[^>]*>\\s*(<[^>]*>)*Centred Title",
        "align=\"right\"[^>]*page-break-before: always",
        "margin-left: 0.5in[^>]*>(<[^>]*>)*Indented", "title=\"header\"[^$]*Headline",
        "sdfootnote1[^$]*Footnote words", "Mr\\.&nbsp;Smith"})
    EXPECT_TRUE(std::regex_search(html, std::regex(seen))) << seen << " in\n" << html;
}

TEST_F(TextOracle, LibreOfficeReadsCharactersFontsAndMargins) {
  std::string rtf;
  ASSERT_EQ(
      writeRtf(code("RSM", {"0", "0", "20", "64"}) + code("SFT", {"DejaVu Serif"}) + "caf" +
                   code("UCS", {"233"}) + " " + bytes({0x9C}) + "5 " + code("ITO") + "slanted" +
                   code("ITF") + " " + code("BDU") + "twice" + code("EDU") + code("HNL"),
               &rtf),
      EXIT_OK);
  std::string text = libreOffice("OUT.RTF", "'txt:Text (encoded):UTF8'", "txt");
  EXPECT_NE(text.find("caf\xc3\xa9 \xc2\xa3"
                      "5 slanted twice"),
            std::string::npos)
      << text;
  std::string html = libreOffice("OUT.RTF", "html", "html");
  for (const char *seen : {"<i>slanted</i>", "DejaVu Serif", "margin-left: 2in"})
    EXPECT_NE(html.find(seen), std::string::npos) << seen << " in\n" << html;
}

TEST_F(TextOracle, Wpd2textAndTxtwriteGiveTheSameWords) {
  wordPerfect(letter());
  int status = -1;
  std::string theirs = commandOutput(std::string(WPD2TEXT) + " DOC.WP 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  std::string ours = fromWordPerfect(txtwConvert, "OUT.TXT");
  // wpd2text leaves out header and footnote text; txtwrite puts the header
  // on its own line where it stands and the notes at the end, numbered.
  std::string body = ours.substr(0, ours.find("\r\n\r\n[1] "));
  ASSERT_EQ(body.rfind("Headline\r\n", 0), 0u) << ours;
  std::vector<std::string> expected = words(theirs);
  std::vector<std::string> got = words(body.substr(10));
  got.erase(std::remove(got.begin(), got.end(), "1"), got.end());  // the note's mark
  EXPECT_EQ(got, expected) << ours << "\n---\n" << theirs;
  EXPECT_NE(ours.find("\r\n\r\n[1] Footnote words\r\n"), std::string::npos) << ours;
  EXPECT_NE(ours.find("\x0cSecond page"), std::string::npos) << ours;
}

TEST_F(TextOracle, TextComesBackThroughWordPerfect) {
  // International characters, box drawing and Greek of code page 437
  // travel as WordPerfect's extended characters.
  std::string text =
      "First line caf\x82 \xce \xe4\xe3\r\n\r\n\tTabbed { and } \\ ~\x7f\r\nafter a "
      "page\x0cnext\r\nlast";
  std::string intermediate, doc, back;
  ASSERT_EQ(readText(text, &intermediate), EXIT_OK);
  ASSERT_EQ(writeDocument(intermediate, &doc), EXIT_OK);
  int status = -1;
  std::string seen = commandOutput(std::string(WPD2TEXT) + " OUT.WP 2>/dev/null", &status);
  EXPECT_EQ(status, 0) << "wpd2text refuses the document";
  // (libwpd's table reads 82h as "ë" where IBM's and the C library's have
  // "é"; the text comes back as "é" below all the same.)
  EXPECT_NE(seen.find(" ╬ Σπ"), std::string::npos) << seen;
  fs::rename("OUT.WP", "DOC.WP");
  back = fromWordPerfect(txtwConvert, "OUT.TXT");
  EXPECT_EQ(shown(back), shown(text));
}

}  // namespace
