// CONFIG.ZTM read into the translator table, from real files.
#include "translate/translators.h"

#include <string>
#include <vector>

#include "translate_support.h"

namespace {

using namespace translatetest;

// Each test writes CONFIG.ZTM into the current folder or the PATH folder, calls
// loadTranslatorTable and compares the whole table as strings, so a wrong order, count or field
// shows up in one comparison.
class Translators : public TranslateFolder {
 protected:
  // The table as "name|code|option|extension" per entry.
  std::vector<std::string> table() {
    std::vector<std::string> rows;
    for (int i = 0; i < translatorCount; ++i) {
      const TranslatorEntry& e = translatorTable[i];
      rows.push_back(std::string(e.name) + "|" + e.code + "|" + e.option + "|" + e.extension);
    }
    return rows;
  }
};

// Tab and CR both end a field, four fields make an entry, and an entry whose last field is not
// ended is dropped. So the blank line's CR ends an empty name, E, F and G follow it, and H becomes
// the next name. LF alone ends nothing: "D\nE" stays one field and the unfinished rest is lost.
TEST_F(Translators, FieldRulesOfTheFile) {
  using Rows = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string file;
    // Expected in the table's sorted order, which can differ from the order in the file.
    Rows rows;
  } cases[] = {
      {"empty file", "", {}},
      {"one record", "WordPerfect 3.0\tWP3\t/I\tWP\r\n", {"WordPerfect 3.0|WP3|/I|WP"}},
      {"empty option", "Text\tTXT\t\tTXT\r\n", {"Text|TXT||TXT"}},
      {"last line without CR LF", "A\tB\tC\tD\r\nE\tF\tG\tH", {"A|B|C|D"}},
      {"last line ended by CR alone", "A\tB\tC\tD\r\nE\tF\tG\tH\r", {"A|B|C|D", "E|F|G|H"}},
      {"a blank line shifts the fields",
       "A\tB\tC\tD\r\n\r\nE\tF\tG\tH\r\nI\tJ\tK\r\n",
       {"|E|F|G", "A|B|C|D", "H|I|J|K"}},
      {"LF-only lines", "A\tB\tC\tD\nE\tF\tG\tH\n", {"A|B|C|D\nE"}},
      {"Ctrl-Z at the end", "A\tB\tC\tD\r\n\x1a", {"A|B|C|D"}},
      {"the byte after CR is dropped whatever it is",
       "A\tB\tC\tD\rXE\tF\tG\tH\r\n",
       {"A|B|C|D", "E|F|G|H"}},
      {"records on one line, blanks kept",
       " a \tB\tC\tD\tE\tF\tG\tH\r\n",
       {" a |B|C|D", "E|F|G|H"}},
      {"beta, Alpha, alpha sort byte-wise",
       "beta\t1\t\t\r\nAlpha\t2\t\t\r\nalpha\t3\t\t\r\n",
       {"Alpha|2||", "alpha|3||", "beta|1||"}},
      {"fields cut to their slots",
       "0123456789abcdefXYZ\tLONG\t/ABCD\tTEXT\r\nB\tC\tD\tE\r\n",
       {"0123456789abcde|LON|/AB|TEX", "B|C|D|E"}},
  };
  for (const Case& c : cases) {
    writeFile(work / "CONFIG.ZTM", c.file);
    // The result is 1 even for the empty file: it reports that a file was read, not that it held
    // entries.
    EXPECT_EQ(loadTranslatorTable(), 1) << c.what;
    EXPECT_EQ(table(), c.rows) << c.what;
  }
}

TEST_F(Translators, FoundHereBeforeThePathAndMissingGivesAnEmptyTable) {
  writeFile(work / "CONFIG.ZTM", "First\tA\t/I\tA\r\n");
  writeFile(bin / "CONFIG.ZTM", "Second\tB\t/I\tB\r\n");
  ASSERT_EQ(loadTranslatorTable(), 1);
  EXPECT_EQ(table(), std::vector<std::string>{"First|A|/I|A"});
  fs::remove(work / "CONFIG.ZTM");
  ASSERT_EQ(loadTranslatorTable(), 1);
  EXPECT_EQ(table(), std::vector<std::string>{"Second|B|/I|B"});
  fs::remove(bin / "CONFIG.ZTM");
  // With both copies gone the result is 0, and the entry from the previous load must not remain
  // counted.
  EXPECT_EQ(loadTranslatorTable(), 0);
  EXPECT_EQ(translatorCount, 0);
}

TEST_F(Translators, APathLongerThan79CharactersIsPassedOver) {
  // D:\DIRECTRY\... nine deep: 92 characters with the name.
  fs::path deep = root;
  for (int i = 0; i < 9; ++i) deep /= "DIRECTRY";
  fs::create_directories(deep);
  writeFile(deep / "CONFIG.ZTM", "Deep\tD\t/I\tD\r\n");
  writeFile(bin / "CONFIG.ZTM", "Near\tN\t/I\tN\r\n");
  // The deep folder comes first and the current folder has no CONFIG.ZTM, so "Deep" would be
  // loaded if the long path were tried.
  setenv("PATH", (deep.string() + ":" + bin.string()).c_str(), 1);
  ASSERT_EQ(loadTranslatorTable(), 1);
  EXPECT_EQ(table(), std::vector<std::string>{"Near|N|/I|N"});
}

TEST_F(Translators, ShippedListGivesWordPerfectToRtfAtTheFactoryIndexes) {
  fs::copy_file(fs::path(ZTMAC_SOURCE_DIR) / "config" / "CONFIG.ZTM", work / "CONFIG.ZTM");
  ASSERT_EQ(loadTranslatorTable(), 1);
  // Must stop the test on failure: the loop below indexes the three names in rest with i - 2,
  // which a larger count would overrun.
  ASSERT_EQ(translatorCount, 5);
  // The indexes are the ones settings already holds, as this test sets none. Byte-wise order puts
  // the capital W before the lower-case names, hence entry 0.
  EXPECT_STREQ(translatorTable[settings.fromTranslator].name, "WordPerfect 3.0");
  EXPECT_STREQ(translatorTable[settings.toTranslator].name, "rich text (RTF)");
  // The further formats sort after the factory pair, each name whole in its slot.
  const char* rest[] = {"text (UTF-8)", "text (plain)", "wordperfect all"};
  for (int i = 2; i < translatorCount; ++i) EXPECT_STREQ(translatorTable[i].name, rest[i - 2]);
  for (int i = 0; i < translatorCount; ++i) EXPECT_NE(translatorTable[i].option[0], 0) << i;
}

}  // namespace
