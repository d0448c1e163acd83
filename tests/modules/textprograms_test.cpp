// The installed programs: the module files the translator list names, their
// version answers, and the list itself beside them.
#include <sys/wait.h>

#include "text_support.h"

using namespace texttest;

namespace {

TEST(TextPrograms, VersionAnswersUnderTheModuleFileNames) {
  const struct {
    const char *file;
    const char *format;
  } programs[] = {
      {"txtread", "Plain Text "},  {"QVLTXTF.EXE", "Plain Text "},
      {"txtwrite", "Plain Text "}, {"QVLTXTT.EXE", "Plain Text "},
      {"rtfwrite", "RTF "},        {"QVLRTFT.EXE", "RTF "},
      {"wpdread", "WordPerfect "}, {"QVLWPDF.EXE", "WordPerfect "},
  };
  for (const auto &p : programs) {
    int status = -1;
    std::string out = commandOutput(std::string(ZTMAC_BIN_DIR) + "/" + p.file + " ?", &status);
    EXPECT_EQ(out, std::string("QUORVEL Module version = ") + p.format) << p.file;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << p.file;
  }
}

TEST(TextPrograms, TranslatorListNamesEveryModulePair) {
  // Fields end at TAB or CR LF; four make a record.
  std::string list = readFile(std::string(ZTMAC_BIN_DIR) + "/CONFIG.ZTM");
  std::vector<std::string> fields;
  std::string field;
  for (size_t i = 0; i < list.size(); i++) {
    if (list[i] == '\t' || list[i] == '\r') {
      fields.push_back(field);
      field.clear();
      i += list[i] == '\r';  // the LF after it
    } else {
      field += list[i];
    }
  }
  ASSERT_TRUE(field.empty()) << "the last record is not ended";
  // Each format with the modules it has: a FROM module, a TO module or both.
  const struct {
    const char *name, *code, *option;
    bool from, to;
  } expected[] = {
      {"WordPerfect 3.0", "WP3", "/I", true, true},  {"rich text (RTF)", "RTF", "/I", false, true},
      {"text (plain)", "TXT", "/I", true, true},     {"text (UTF-8)", "TXT", "/U8", true, true},
      {"wordperfect all", "WPD", "/I", true, false},
  };
  ASSERT_EQ(fields.size(), 4 * std::size(expected));
  for (size_t r = 0; r < std::size(expected); r++) {
    EXPECT_EQ(fields[r * 4], expected[r].name);
    EXPECT_EQ(fields[r * 4 + 1], expected[r].code);
    // An empty option would leave "/B" alone, which the modules refuse.
    EXPECT_EQ(fields[r * 4 + 2], expected[r].option);
    EXPECT_LE(fields[r * 4 + 3].size(), 3u);
    std::string base = std::string(ZTMAC_BIN_DIR) + "/QVL" + expected[r].code;
    EXPECT_EQ(fs::exists(base + "F.EXE"), expected[r].from) << base;
    EXPECT_EQ(fs::exists(base + "T.EXE"), expected[r].to) << base;
  }
}

}  // namespace
