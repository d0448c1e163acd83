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
      {"txtread", "Plain Text "},     {"QVLTXTF.EXE", "Plain Text "}, {"txtwrite", "Plain Text "},
      {"QVLTXTT.EXE", "Plain Text "}, {"rtfwrite", "RTF "},           {"QVLRTFT.EXE", "RTF "},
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
  ASSERT_EQ(fields.size(), 12u);
  const char *expected[][2] = {
      {"WordPerfect 3.0", "WP3"}, {"rich text (RTF)", "RTF"}, {"text (plain)", "TXT"}};
  for (int r = 0; r < 3; r++) {
    EXPECT_EQ(fields[r * 4], expected[r][0]);
    EXPECT_EQ(fields[r * 4 + 1], expected[r][1]);
    // An empty option would leave "/B" alone, which the modules refuse.
    EXPECT_FALSE(fields[r * 4 + 2].empty());
    EXPECT_LE(fields[r * 4 + 3].size(), 3u);
    std::string to = std::string(ZTMAC_BIN_DIR) + "/QVL" + expected[r][1] + "T.EXE";
    EXPECT_TRUE(fs::exists(to)) << to;
  }
  EXPECT_TRUE(fs::exists(std::string(ZTMAC_BIN_DIR) + "/QVLWP3F.EXE"));
  EXPECT_TRUE(fs::exists(std::string(ZTMAC_BIN_DIR) + "/QVLTXTF.EXE"));
}

}  // namespace
