// What the TO modules cannot carry: every character or byte they leave out
// ends the run with the warning 12, and is listed with "/PE" or shown with
// "/PC" as an unhandled code is; what they carry leaves the list empty.
#include "modules/rtfwrite/writer.h"
#include "modules/txtwrite/writer.h"
#include "text_support.h"

using namespace texttest;

namespace {

struct Writer {
  const char *name;
  int (*convert)();
  const char *document;
};

const Writer WRITERS[] = {
    {"txtwrite", txtwConvert, "OUT.TXT"},
    {"rtfwrite", rtfwConvert, "OUT.RTF"},
    {"wp3write", wp3wConvert, "OUT.WP"},
};

class LeftOut : public TextFolder {
 protected:
  static int runWriter(const Writer &w, const std::string &intermediate,
                       std::vector<std::string> options) {
    writeFile("QVL99INT.TMP", code("DID", {"12"}) + intermediate);
    return run(w.name, MODULE_TO, w.convert, w.document, options);
  }
};

TEST_F(LeftOut, EveryWriterWarnsAndListsWhatItLeavesOut) {
  const struct {
    const char *what;
    std::string intermediate;
    const char *records[3];  // in the exception list, per writer (nullptr: carried)
  } cases[] = {
      {"the euro sign", "a" + code("UCS", {"8364"}) + "b", {"<UCS8364|>", nullptr, "<UCS8364|>"}},
      {"a value no character has",
       "a" + code("UCS", {"1114112"}) + "b",
       {"<UCS1114112|>", "<UCS1114112|>", "<UCS1114112|>"}},
      {"a surrogate half",
       "a" + code("UCS", {"55296"}) + "b",
       {"<UCS55296|>", "<UCS55296|>", "<UCS55296|>"}},
      {"the value 0, a blank as the PC shows 00h",
       "a" + code("UCS", {"0"}) + "b",
       {nullptr, nullptr, nullptr}},
      {"a control byte standing as text",
       "a\x07"
       "b",
       {"<HEX07>", "<HEX07>", "<HEX07>"}},
      {"a WWW that carries a control byte",
       "a" + codeRaw("WWW", "\x01") + "b",
       {"<HEX01>", "<HEX01>", nullptr}},
      {"a WWW that would open a function",
       "a" + codeRaw("WWW", "\xd1") + "b",
       {nullptr, nullptr, "<HEXD1>"}},
      {"é, which all three carry", "a" + code("UCS", {"233"}) + "b", {nullptr, nullptr, nullptr}},
  };
  for (const auto &c : cases) {
    for (int w = 0; w < 3; w++) {
      const Writer &writer = WRITERS[w];
      std::string what = std::string(c.what) + " in " + writer.name;
      const char *record = c.records[w];
      int expected = record == nullptr ? EXIT_OK : EXIT_DROPPED;
      fs::remove("EXCEPT.LST");
      EXPECT_EQ(runWriter(writer, c.intermediate, {"/PE", "/B", "/N"}), expected) << what;
      std::string list = readFile("EXCEPT.LST");
      if (record == nullptr) {
        EXPECT_EQ(list, "") << what;
      } else {
        EXPECT_NE(list.find(std::string(" in file ==>   ") + record + "\r\n"), std::string::npos)
            << what << "\n"
            << list;
      }
      // Without the list the warning stays; "/PC" shows it in the document.
      EXPECT_EQ(runWriter(writer, c.intermediate, {"/B", "/N"}), expected) << what;
      EXPECT_EQ(runWriter(writer, c.intermediate, {"/PC", "/B", "/N"}), expected) << what;
      std::string out = readFile(writer.document);
      if (record != nullptr) {
        EXPECT_NE(out.find(std::string(record) + " "), std::string::npos) << what << "\n" << out;
      }
    }
  }
}

}  // namespace
