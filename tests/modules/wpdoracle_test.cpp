// wpdread against programs nobody here wrote, on the real documents of
// Debian's wp2latex: the words libwpd's own wpd2text finds come through
// wpdread and rtfwrite in the same order, as unrtf and LibreOffice read the
// RTF back.
#include <regex>

#include "wpd_support.h"

using namespace wpdtest;

namespace {

constexpr const char *UNRTF = "/usr/bin/unrtf";
constexpr const char *SOFFICE = "/usr/bin/soffice";
constexpr const char *WPD2TEXT = "/usr/bin/wpd2text";
constexpr const char *WPD2RAW = "/usr/bin/wpd2raw";

// torture4.wp is WordPerfect 4.2; the others 5.x and 6.x, with headers,
// footnotes, endnotes, tables, pictures and every character set.
const char *const DOCUMENTS[] = {"torture4.wp",  "test5.wp",     "algeria3.wp",  "chars5.wp",
                                 "chars6.wp",    "RTassays2.wp", "equation5.wp", "images5.wp",
                                 "prn_test5.wp", "texchars.wp"};

using Words = std::vector<std::string>;

// Words without their digits: note marks stand glued to the word before
// them in LibreOffice's text, and are numbered otherwise than by wpd2text.
Words letters(const Words &words) {
  Words out;
  for (const std::string &w : words) {
    std::string s;
    for (char c : w)
      if (c < '0' || c > '9') s += c;
    if (!s.empty()) out.push_back(s);
  }
  return out;
}

// wpd2text's text with each note's text where its mark "[n]" stands (it
// prints footnotes after their paragraph and endnotes at the end, each on a
// line "[n] text"); with withNotes false the notes and marks are left out.
std::string notesInPlace(const std::string &text, bool withNotes) {
  std::regex body("^\\[([0-9]+)\\] (.*)$");
  std::regex mark("\\[([0-9]+)\\]");
  std::vector<std::string> parts;                     // the text, with a slot at each mark
  std::vector<std::pair<std::string, size_t>> marks;  // marks waiting for their note
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, body)) {
      for (auto it = marks.begin(); it != marks.end(); ++it)
        if (it->first == m[1].str()) {
          parts[it->second] = " " + m[2].str() + " ";
          marks.erase(it);
          break;
        }
      continue;
    }
    std::string rest = line;
    while (std::regex_search(rest, m, mark)) {
      parts.push_back(m.prefix().str());
      parts.push_back(withNotes ? " " : "");  // a mark alone leaves nothing between its words
      if (withNotes) marks.push_back({m[1].str(), parts.size() - 1});
      rest = m.suffix().str();
    }
    parts.push_back(rest + "\n");
  }
  for (const std::string &p : parts) out += p;
  return out;
}

// Matches small into big in order, taking the first fit for each word: the
// words of big left over, or {"<unmatched>", word} when a word of small
// finds no place.
Words leftOver(const Words &big, const Words &small) {
  Words rest;
  size_t j = 0;
  for (const std::string &w : big) {
    if (j < small.size() && w == small[j])
      j++;
    else
      rest.push_back(w);
  }
  if (j < small.size()) return {"<unmatched>", small[j], std::to_string(j)};
  return rest;
}

// unrtf's text without its banner: the "### " lines and the rule under them.
std::string withoutBanner(const std::string &text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("### ", 0) != 0 && line != "-----------------") out += line + "\n";
  return out;
}

// The text without its characters above 7Fh.
std::string ascii(const std::string &text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x80) out += c;
  return out;
}

class WpdOracle : public WpdFolder {
 protected:
  void SetUp() override {
    WpdFolder::SetUp();
    for (const char *tool : {UNRTF, SOFFICE, WPD2TEXT, WPD2RAW})
      ASSERT_TRUE(fs::exists(tool)) << tool << " is missing (scripts/test installs it)";
    ASSERT_TRUE(fs::exists(EXAMPLES)) << "wp2latex is missing (scripts/test installs it)";
  }

  // The text of the headers and footers, as libwpd reports them.
  static std::string headerText(const std::string &document) {
    std::string raw = commandOutput(std::string(WPD2RAW) + " " + document + " 2>/dev/null");
    std::istringstream in(raw);
    std::string line, text;
    int depth = 0;
    while (std::getline(in, line)) {
      if (line.find("openHeader(") != std::string::npos ||
          line.find("openFooter(") != std::string::npos)
        depth++;
      else if (line.find("closeHeader()") != std::string::npos ||
               line.find("closeFooter()") != std::string::npos)
        depth--;
      else if (depth > 0 && line.find("insertText(text: ") != std::string::npos)
        text += " " + line.substr(line.find("insertText(text: ") + 17) + " ";
    }
    return text;
  }
  static Words headerWords(const std::string &document) { return words(headerText(document)); }
};

TEST_F(WpdOracle, UnrtfAndLibreOfficeReadWpd2textsWordsInOrder) {
  std::vector<std::string> rtfs;
  for (const char *name : DOCUMENTS) {
    fs::path source = fs::path(EXAMPLES) / name;
    std::string intermediate, rtf;
    int code = readWpd(readFile(source), &intermediate);
    ASSERT_TRUE(code == EXIT_OK || code == EXIT_DROPPED) << name << " " << code;
    std::string target = fs::path(name).stem().string() + ".rtf";
    ASSERT_TRUE(writeWith(rtfwConvert, intermediate, target.c_str(), &rtf) == EXIT_OK) << name;
    rtfs.push_back(target);

    std::string theirs = commandOutput(std::string(WPD2TEXT) + " " + source.string());
    Words headers = headerWords(source.string());
    std::string unrtf = commandOutput(std::string(UNRTF) + " --text " + target + " 2>/dev/null");
    unrtf = withoutBanner(unrtf);
    // unrtf shows no headers and footers, and each note where its mark is.
    EXPECT_EQ(leftOver(words(notesInPlace(theirs, true)), words(unrtf)), headers) << name;
  }
  // LibreOffice shows neither headers nor notes in its text.
  std::string command = std::string(SOFFICE) + " -env:UserInstallation=file://" + dir.string() +
                        "/lo --headless --convert-to 'txt:Text (encoded):UTF8' --outdir lo-out";
  for (const std::string &r : rtfs) command += " " + r;
  int status = -1;
  commandOutput(command + " >/dev/null 2>&1", &status);
  ASSERT_EQ(status, 0) << command;
  for (const char *name : DOCUMENTS) {
    fs::path source = fs::path(EXAMPLES) / name;
    std::string theirs = commandOutput(std::string(WPD2TEXT) + " " + source.string());
    std::string lo = readFile(fs::path("lo-out") / (fs::path(name).stem().string() + ".txt"));
    EXPECT_EQ(leftOver(letters(words(notesInPlace(theirs, false))), letters(words(lo))),
              letters(headerWords(source.string())))
        << name;
  }
}

TEST_F(WpdOracle, AnyVersionBecomesAWordPerfect42DocumentLibwpdReads) {
  // wpdread then wp3write: a 5.x or 6.x document as one that WordPerfect 4.2
  // (and libwpd) opens, its words kept.
  for (const char *name : {"test5.wp", "algeria3.wp", "chars5.wp", "torture4.wp"}) {
    fs::path source = fs::path(EXAMPLES) / name;
    std::string intermediate, doc;
    int code = readWpd(readFile(source), &intermediate);
    ASSERT_TRUE(code == EXIT_OK || code == EXIT_DROPPED) << name;
    // Characters WordPerfect 4.2 has no place for may be left out: the warning.
    code = writeDocument(intermediate, &doc);
    EXPECT_TRUE(code == EXIT_OK || code == EXIT_DROPPED) << name << " " << code;
    int status = -1;
    std::string theirs = commandOutput(std::string(WPD2TEXT) + " OUT.WP 2>&1", &status);
    EXPECT_EQ(status, 0) << name << ": " << theirs;
    std::string original = commandOutput(std::string(WPD2TEXT) + " " + source.string());
    // libwpd shows no headers or notes of a 4.2 document: the rest in order,
    // the characters above 7Fh aside (WordPerfect 4.2 lacks some of them).
    EXPECT_EQ(leftOver(words(ascii(notesInPlace(original, false))), words(ascii(theirs))),
              words(ascii(headerText(source.string()))))
        << name;
  }
}

}  // namespace
