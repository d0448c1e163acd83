// X-late and group X-late with the real modules (and, where a module must
// fail in a way the real ones never do, a small script in their place) in
// temporary folders. The modules draw into the shared video memory, which
// the headless screen reads.
#include "translate/xlate.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "files/lists.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/teletype.h"
#include "screen/textscreen.h"
#include "translate_support.h"

namespace {

using namespace translatetest;

// Every format the tests pick from; sorted byte-wise as the table keeps them.
const char* const CONFIG =
    "Args\tARG\t/I\tOUT\r\n"
    "Bad\tBAD\t/I\tOUT\r\n"
    "Empty option\tWP3\t\tWP\r\n"
    "Missing\tNOP\t/I\tX\r\n"
    "Signal\tSIG\t/I\tX\r\n"
    "Warning\tWRN\t/I\tOUT\r\n"
    "WordPerfect 3.0\tWP3\t/I\tWP\r\n"
    "text (plain)\tTXT\t/I\tTXT\r\n";

// Stand-ins for failures the real modules cannot be made to show.
const struct {
  const char* file;
  const char* script;
} SCRIPTS[] = {
    {"QVLARGF.EXE", "printf '%s\\n' \"$@\" >ARGS.F; echo x >QVL99INT.TMP"},
    {"QVLARGT.EXE", "printf '%s\\n' \"$@\" >ARGS.T; /bin/rm -f QVL99INT.TMP; echo doc >\"$1\""},
    {"QVLSIGF.EXE", "echo partial >QVL99INT.TMP; kill -9 $$"},
    {"QVLBADT.EXE", "echo partial >\"$1\"; exit 4"},
    {"QVLWRNT.EXE", "echo doc >\"$1\"; exit 12"},
};

const char* const REAL_MODULES[][2] = {
    {"wp3read", "QVLWP3F.EXE"},
    {"wp3write", "QVLWP3T.EXE"},
    {"txtread", "QVLTXTF.EXE"},
    {"txtwrite", "QVLTXTT.EXE"},
};

class Xlate : public TranslateFolder {
 protected:
  void SetUp() override {
    TranslateFolder::SetUp();
    headlessBegin();
    static int shared = videoOpenShared();
    ASSERT_TRUE(shared);
    detectVideo();
    ASSERT_TRUE(allocateBuffers());
    for (const auto& m : REAL_MODULES) {
      fs::create_symlink(fs::path(ZTMAC_BIN_DIR) / m[0], bin / m[1]);
    }
    for (const auto& s : SCRIPTS) {
      writeFile(bin / s.file, std::string("#!/bin/sh\n") + s.script + "\n");
      fs::permissions(bin / s.file, fs::perms::owner_all);
    }
    writeFile(work / "CONFIG.ZTM", CONFIG);
    ASSERT_EQ(loadTranslatorTable(), 1);
    exceptionListRequested = 0;
    activePane = PC_PANE;
  }
  void TearDown() override {
    exceptionListRequested = 0;
    keyboardClear();
    TranslateFolder::TearDown();
  }
  void choose(const char* from, const char* to) {
    settings.fromTranslator = indexOf(from);
    settings.toTranslator = indexOf(to);
  }
  int16_t indexOf(const char* name) {
    for (int16_t i = 0; i < translatorCount; ++i) {
      if (std::strcmp(translatorTable[i].name, name) == 0) return i;
    }
    ADD_FAILURE() << name;
    return 0;
  }
  // Lists the PC directory and puts the bar on the entry.
  void select(const char* name) {
    char here[] = ".";
    ASSERT_TRUE(listPcDirectory(here));
    for (int i = 0; i < paneCount[PC_PANE]; ++i) {
      if (std::strcmp(pcEntries[i].name, name) == 0) {
        barIndex = static_cast<int16_t>(i);
        currentPcEntry = &pcEntries[i];
        return;
      }
    }
    FAIL() << name << " not listed";
  }
  // translateFile(1) on a fresh progress screen.
  int translate(const char* name) {
    select(name);
    openProgressScreen();
    return translateFile(1);
  }
  std::string screenText() {
    std::string text;
    for (int row = 0; row < 24; ++row) text += headlessRowText(row) + "\n";
    return text;
  }
  std::string trimmed(int row) {
    std::string text = headlessRowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(Xlate, WordPerfectToWordPerfectKeepsTheDocumentWithTheProgressDisplays) {
  // The writer opens every document with the same codes; the reader carries
  // them and everything else of this document through unchanged.
  writeFile(work / "EMPTY.WP", "");
  const std::string letter = "Dear reader,\nthis is a \x94letter\x95.\n\tThe end.\n";
  writeFile(work / "LETTER.WP", letter);
  choose("WordPerfect 3.0", "WordPerfect 3.0");
  select("EMPTY.WP");
  keyboardPushText("OPENING.WP");
  keyboardPush(KEYWORD_ENTER);
  ASSERT_EQ(translateFile(0), 1) << screenText();
  std::string opening = readFile(work / "OPENING.WP");
  ASSERT_FALSE(opening.empty());

  select("LETTER.WP");
  keyboardPushText("copy.wp");  // made a legal PC name
  keyboardPush(KEYWORD_ENTER);
  ASSERT_EQ(translateFile(0), 1) << screenText();
  EXPECT_EQ(resultCode, 0);
  EXPECT_EQ(readFile(work / "COPY.WP"), opening + letter);
  EXPECT_FALSE(fs::exists(work / "QVL99INT.TMP"));
  EXPECT_EQ(trimmed(1), "Translating from WordPerfect 3.0 file -> LETTER.WP");
  EXPECT_EQ(headlessAttr(1, 41), 0x0F);  // the document name
  EXPECT_EQ(trimmed(2), ">" + std::string(51, '.') + "<");
  EXPECT_EQ(trimmed(3).substr(0, 2), "0%");
  EXPECT_EQ(trimmed(4), "Translating to WordPerfect 3.0 file -> COPY.WP");
  EXPECT_EQ(trimmed(5), ">" + std::string(51, '.') + "<");
  EXPECT_EQ(headlessRowText(24).substr(25, 21), "Press <ESC> to Abort.");
}

TEST_F(Xlate, EveryWordPerfectVersionAndUtf8TextThroughTheShippedList) {
  for (const auto& m : {std::pair{"wpdread", "QVLWPDF.EXE"}, std::pair{"rtfwrite", "QVLRTFT.EXE"}})
    fs::create_symlink(fs::path(ZTMAC_BIN_DIR) / m.first, bin / m.second);
  fs::copy_file(fs::path(ZTMAC_SOURCE_DIR) / "config" / "CONFIG.ZTM", work / "CONFIG.ZTM",
                fs::copy_options::overwrite_existing);
  ASSERT_EQ(loadTranslatorTable(), 1);
  fs::copy_file("/usr/share/doc/wp2latex/examples/test5.wp", work / "TEST5.WP");
  choose("wordperfect all", "rich text (RTF)");
  ASSERT_EQ(translate("TEST5.WP"), 1) << screenText();
  EXPECT_EQ(trimmed(1), "Translating from wordperfect all file -> TEST5.WP");
  EXPECT_EQ(trimmed(2), ">" + std::string(51, '.') + "<");
  std::string rtf = readFile(work / "TEST5.RTF");
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(rtf.find("WP2LaTeX"), std::string::npos);

  writeFile(work / "NOTE.TXT", "caf\xC3\xA9\r\nna\xC3\xAFve\r\n");
  choose("text (plain)", "text (UTF-8)");
  select("NOTE.TXT");
  keyboardPushText("NOTE8.TXT");
  keyboardPush(KEYWORD_ENTER);
  ASSERT_EQ(translateFile(0), 1) << screenText();
  EXPECT_EQ(readFile(work / "NOTE8.TXT"), "caf\xC3\xA9\nna\xC3\xAFve\n");
}

TEST_F(Xlate, PromptDefaultNameAndEscape) {
  writeFile(work / "LETTER.DOC", "x");
  choose("WordPerfect 3.0", "text (plain)");
  select("LETTER.DOC");
  keyboardPush(KEYWORD_ESC);
  EXPECT_EQ(translateFile(0), 0);
  EXPECT_EQ(resultCode, RESULT_NONE);
  EXPECT_EQ(trimmed(23),
            "Translate WordPerfect 3.0 file LETTER.DOC to text (plain) file as   LETTER.TXT");
  char target[XLATE_TEXT_BYTES];
  struct {
    const char* source;
    const char* extension;
    const char* target;
  } names[] = {
      {"LETTER.DOC", "WP", "LETTER.WP"}, {"README", "TXT", "README.TXT"}, {"A.B", "", "A."}};
  for (const auto& n : names) {
    defaultTargetName(n.source, n.extension, target);
    EXPECT_STREQ(target, n.target);
  }
}

TEST_F(Xlate, ArgumentsAsTheModulesGetThem) {
  writeFile(work / "A.DOC", "x");
  choose("Args", "Args");
  ASSERT_EQ(translate("A.DOC"), 1);
  EXPECT_EQ(readFile(work / "ARGS.F"), "A.DOC\n/B\n/I\n");
  EXPECT_EQ(readFile(work / "ARGS.T"), "A.OUT\n/B\n/I\n");
  exceptionListRequested = 1;
  ASSERT_EQ(translate("A.DOC"), 1);
  EXPECT_EQ(readFile(work / "ARGS.T"), "A.OUT\n/B\n/I\n/PE\n");
  // An empty option is no argument: the module refuses "/B" alone.
  choose("Empty option", "Args");
  EXPECT_EQ(translate("A.DOC"), 0);
  EXPECT_EQ(resultCode, 9);
  EXPECT_NE(screenText().find("Error invalid document"), std::string::npos);
}

TEST_F(Xlate, FailuresAndWhatTheyLeave) {
  writeFile(work / "A.DOC", "x");
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    int16_t code;
    const char* text;
  } cases[] = {
      {"FROM module missing", "Missing", "Args", 14, "Can't find translator"},
      {"TO module missing", "Args", "Missing", 14, "Can't find translator"},
      {"FROM module ended by a signal", "Signal", "Args", 13, "Dos error"},
      {"TO module failing", "Args", "Bad", 4, "Error during write"},
      {"TO module warning", "Args", "Warning", 12, "Warning - Possible error in conversion"},
  };
  for (const Case& c : cases) {
    fs::remove(work / "A.OUT");
    fs::remove(work / "A.X");
    choose(c.from, c.to);
    EXPECT_EQ(translate("A.DOC"), 0) << c.what;
    EXPECT_EQ(resultCode, c.code) << c.what;
    std::string text = screenText();
    EXPECT_NE(text.find(std::string("\nA.DOC: ") + c.text + " "), std::string::npos)
        << c.what << "\n"
        << text;
    if (std::strcmp(c.from, "Args") != 0) {
      EXPECT_FALSE(fs::exists(work / "QVL99INT.TMP")) << c.what;
    }
    EXPECT_EQ(fs::exists(work / "A.OUT"), c.code == 12) << c.what;
    fs::remove(work / "QVL99INT.TMP");
  }
  // A failing TO module leaves a document that was there before alone.
  writeFile(work / "A.OUT", "older");
  choose("Args", "Bad");
  EXPECT_EQ(translate("A.DOC"), 0);
  EXPECT_EQ(readFile(work / "A.OUT"), "partial\n");
}

TEST_F(Xlate, FailingReaderLeavesNoIntermediateFile) {
  // Listed, then gone: wp3read cannot open it. The intermediate file of an
  // earlier failed run is deleted with the failure.
  writeFile(work / "GONE.WP", "text");
  writeFile(work / "QVL99INT.TMP", "stale");
  choose("WordPerfect 3.0", "text (plain)");
  select("GONE.WP");
  fs::remove(work / "GONE.WP");
  openProgressScreen();
  EXPECT_EQ(translateFile(1), 0);
  EXPECT_EQ(resultCode, 1);
  EXPECT_NE(screenText().find("GONE.WP: Error opening file"), std::string::npos);
  EXPECT_FALSE(fs::exists(work / "QVL99INT.TMP"));
  EXPECT_FALSE(fs::exists(work / "GONE.TXT"));
}

TEST_F(Xlate, LaterWordPerfectNamesTheTranslatorThatReadsIt) {
  // wp3read refuses a document of WordPerfect 5.0 or later (FF "WPC"); the
  // message names the format and module that read it, and nothing is left.
  writeFile(work / "NEW.WP", std::string("\xff"
                                         "WPC\x10\0\0\0\x01\x0a") +
                                 "text");
  choose("WordPerfect 3.0", "text (plain)");
  select("NEW.WP");
  openProgressScreen();
  EXPECT_EQ(translateFile(1), 0);
  EXPECT_EQ(resultCode, MODULE_RESULT_LATER_VERSION);
  EXPECT_NE(screenText().find("\nNEW.WP: Error WordPerfect 5 or later: use \"wordperfect all\" "
                              "(WPD)"),
            std::string::npos)
      << screenText();
  EXPECT_FALSE(fs::exists(work / "QVL99INT.TMP"));
  EXPECT_FALSE(fs::exists(work / "NEW.TXT"));
}

TEST_F(Xlate, RefusedWithoutAChoiceAndOnDirectories) {
  writeFile(work / "A.DOC", "x");
  fs::create_directory(work / "SUB");
  choose("Args", "Args");
  select("SUB");
  EXPECT_EQ(translateFile(0), 0);
  EXPECT_EQ(resultCode, RESULT_NONE);
  settings.toTranslator = translatorCount;
  select("A.DOC");
  keyboardPush(KEYWORD_ENTER);
  EXPECT_EQ(translateFile(0), 0);
  EXPECT_EQ(resultCode, RESULT_NONE);
  EXPECT_EQ(trimmed(23), "Translator files not found or not in path");
  EXPECT_FALSE(fs::exists(work / "ARGS.F"));
}

TEST_F(Xlate, GroupOfThreeWithTheSecondFailing) {
  for (const char* name : {"A.WP", "B.WP", "C.WP"}) writeFile(work / name, "Some text.\n");
  fs::create_directory(work / "SUB");
  writeFile(work / "UNTAGGED.WP", "x");
  choose("WordPerfect 3.0", "text (plain)");
  select("A.WP");
  for (int i = 0; i < paneCount[PC_PANE]; ++i) {
    std::string name = pcEntries[i].name;
    pcEntries[i].tagged = name != "UNTAGGED.WP" && name != "." && name != "..";
  }
  fs::remove(work / "B.WP");
  barIndex = 2;
  keyboardPush(KEYWORD_ENTER);
  translateTagged();
  EXPECT_TRUE(fs::exists(work / "A.TXT"));
  EXPECT_FALSE(fs::exists(work / "B.TXT"));
  EXPECT_TRUE(fs::exists(work / "C.TXT"));
  EXPECT_FALSE(fs::exists(work / "UNTAGGED.TXT"));
  EXPECT_EQ(barIndex, 2);
  // The closing reload lists the directory anew: every tag is gone.
  for (int i = 0; i < paneCount[PC_PANE]; ++i)
    EXPECT_EQ(pcEntries[i].tagged, 0) << pcEntries[i].name;
}

// A tagged file that already has the TO format's extension would be its own
// default target: the translation would replace the document it reads.
TEST_F(Xlate, GroupLeavesAFileThatWouldBeItsOwnTarget) {
  writeFile(work / "NOTES.TXT", "Kept as it is.\n");
  writeFile(work / "OTHER.DOC", "Other.\n");
  choose("text (plain)", "text (plain)");
  select("NOTES.TXT");
  for (int i = 0; i < paneCount[PC_PANE]; ++i) pcEntries[i].tagged = pcEntries[i].attr != 0x10;
  keyboardPush(KEYWORD_ENTER);
  translateTagged();
  EXPECT_EQ(readFile(work / "NOTES.TXT"), "Kept as it is.\n");
  EXPECT_EQ(readFile(work / "OTHER.TXT"), "Other.\r\n");
}

// The screen as the closing key of a group X-late found it.
std::string closingScreen;
void keepClosingScreen() {
  closingScreen.clear();
  for (int row = 0; row < 24; ++row) closingScreen += headlessRowText(row) + "\n";
  keyboardPush(KEYWORD_ENTER);
}

// Two sources with one default target (MEMO.RTF and MEMO.TXT to MEMO.WP):
// the first is translated, the second fails and keeps the first's document;
// the run goes on with the next file.
TEST_F(Xlate, GroupNeverReplacesADocumentItHasWritten) {
  writeFile(work / "MEMO.RTF", "From the first memo.\n");
  writeFile(work / "MEMO.TXT", "From the second memo.\n");
  writeFile(work / "NOTE.TXT", "A note.\n");
  choose("text (plain)", "WordPerfect 3.0");
  select("MEMO.RTF");
  for (int i = 0; i < paneCount[PC_PANE]; ++i) {
    std::string name = pcEntries[i].name;
    pcEntries[i].tagged = name == "MEMO.RTF" || name == "MEMO.TXT" || name == "NOTE.TXT";
  }
  keyboardWhenEmpty(keepClosingScreen);
  translateTagged();
  keyboardWhenEmpty(nullptr);
  EXPECT_NE(closingScreen.find("MEMO.TXT: MEMO.WP is the translation of another file"),
            std::string::npos)
      << closingScreen;
  EXPECT_NE(closingScreen.find("2 File(s) Translated."), std::string::npos) << closingScreen;
  std::string memo = readFile(work / "MEMO.WP");
  EXPECT_NE(memo.find("From the first memo."), std::string::npos);
  EXPECT_EQ(memo.find("second"), std::string::npos);
  EXPECT_NE(readFile(work / "NOTE.WP").find("A note."), std::string::npos);
  // The next run starts afresh: MEMO.WP is now a document that was there
  // before, replaced as the overwrite options say.
  writeFile(work / "MEMO.RTF", "Rewritten.\n");
  select("MEMO.RTF");
  pcEntries[barIndex].tagged = 1;
  keyboardPush(KEYWORD_ENTER);
  translateTagged();
  EXPECT_NE(readFile(work / "MEMO.WP").find("Rewritten."), std::string::npos);
}

// With Confirm before Overwriting, an existing target is replaced only after
// Y; any other answer runs no module and leaves it as it was.
TEST_F(Xlate, AnExistingTargetIsAskedAboutWhenConfirmIsOn) {
  writeFile(work / "A.DOC", "x");
  choose("Args", "Args");
  struct Case {
    const char* what;
    int confirm;
    const char* answer;  // empty: no question expected
    int translated;
  } cases[] = {{"declined", 1, "n", 0},
               {"declined with Esc", 1, "\x1b", 0},
               {"accepted", 1, "y", 1},
               {"option off", 0, "", 1}};
  for (const Case& c : cases) {
    writeFile(work / "A.OUT", "older");
    fs::remove(work / "ARGS.F");
    settings.confirmOverwrite = static_cast<uint16_t>(c.confirm);
    for (int single = 0; single < 2; ++single) {
      std::string what = std::string(c.what) + (single ? ", X-late" : ", group");
      writeFile(work / "A.OUT", "older");
      select("A.DOC");
      if (single) {
        keyboardPush(KEYWORD_ENTER);
        keyboardPushText(c.answer);
        EXPECT_EQ(translateFile(0), c.translated) << what;
      } else {
        openProgressScreen();
        keyboardPushText(c.answer);
        EXPECT_EQ(translateFile(1), c.translated) << what;
      }
      EXPECT_EQ(keyboardQueued(), 0) << what;
      EXPECT_EQ(screenText().find("File exists! Overwrite it? (Y/N)") != std::string::npos,
                c.answer[0] != '\0')
          << what << "\n"
          << screenText();
      EXPECT_EQ(readFile(work / "A.OUT"), c.translated ? "doc\n" : "older") << what;
      EXPECT_EQ(fs::exists(work / "ARGS.F"), c.translated == 1) << what;
      EXPECT_EQ(resultCode, c.translated ? RESULT_OK : XLATE_DECLINED) << what;
      fs::remove(work / "ARGS.F");
    }
  }
}

// A directory the pane cannot hold whole: group X-late ends with the count
// of entries it left out.
TEST_F(Xlate, GroupSaysHowManyEntriesThePaneLeftOut) {
  for (int i = 0; i < 520; ++i) writeFile(work / ("F" + std::to_string(i) + ".DOC"), "x");
  choose("Args", "Args");
  select("F1.DOC");
  int32_t leftOut = paneLeftOut[PC_PANE];
  ASSERT_GT(leftOut, 0);
  pcEntries[barIndex].tagged = 1;
  keyboardWhenEmpty(keepClosingScreen);
  translateTagged();
  keyboardWhenEmpty(nullptr);
  EXPECT_NE(closingScreen.find(std::to_string(leftOut) +
                               " entries not listed (a pane holds 512), so not tried"),
            std::string::npos)
      << closingScreen;
  EXPECT_NE(closingScreen.find("1 File(s) Translated."), std::string::npos) << closingScreen;
}

}  // namespace
