// The translator selection menu on the headless screen, keys queued.
#include "translate/translatormenu.h"

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/textscreen.h"
#include "translate_support.h"

namespace {

using namespace translatetest;

class TranslatorMenu : public TranslateFolder {
 protected:
  void SetUp() override {
    TranslateFolder::SetUp();
    headlessBegin();
    detectVideo();
  }
  void load(int entries) {
    std::string file;
    for (int i = 0; i < entries; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%02d", i);
      file += std::string(name) + "\tX\t/I\tX\r\n";
    }
    writeFile(work / "CONFIG.ZTM", file);
    loadTranslatorTable();
  }
  // Runs the menu with the keys and Esc after them.
  void run(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) keyboardPush(k);
    keyboardPush(KEYWORD_ESC);
    translatorMenu();
    EXPECT_EQ(keyboardQueued(), 0);
  }
};

constexpr uint16_t UP = KEYWORD_UP, DOWN = 0x5000, LEFT = 0x4B00, RIGHT = 0x4D00;

TEST_F(TranslatorMenu, MovesJumpTheOtherIndicatorAndStopAtTheEnds) {
  struct Case {
    int count, from, to;
    std::vector<uint16_t> keys;
    int fromAfter, toAfter;
  } cases[] = {
      {5, 2, 1, {UP}, 0, 1},    // over TO to the first entry
      {5, 1, 0, {UP}, 1, 0},    // nowhere to go
      {5, 2, 3, {DOWN}, 4, 3},  // over TO to the last
      {5, 3, 4, {DOWN}, 3, 4},
      {5, 0, 1, {UP, UP}, 0, 1},
      {5, 0, 1, {RIGHT, DOWN, DOWN, LEFT, DOWN}, 1, 3},  // Left and Right swap
      {3, 0, 7, {}, 0, 2},                               // outside the table: moved in
      {3, 9, 9, {}, 2, 1},
      {1, 0, 1, {DOWN}, 0, 0},  // one entry: both on it
  };
  for (const Case& c : cases) {
    load(c.count);
    settings.fromTranslator = static_cast<int16_t>(c.from);
    settings.toTranslator = static_cast<int16_t>(c.to);
    run(c.keys);
    EXPECT_EQ(settings.fromTranslator, c.fromAfter) << c.count << " " << c.from << " " << c.to;
    EXPECT_EQ(settings.toTranslator, c.toAfter) << c.count << " " << c.from << " " << c.to;
  }
}

TEST_F(TranslatorMenu, ScreenIndicatorsAndScrolling) {
  load(20);
  settings.fromTranslator = 0;
  settings.toTranslator = 1;
  std::vector<uint16_t> keys(14, DOWN);  // FROM to entry 14 (jumping TO): one line down
  for (uint16_t k : keys) keyboardPush(k);
  keyboardPush(KEYWORD_ESC);
  translatorMenu();
  EXPECT_EQ(settings.fromTranslator, 15);
  EXPECT_EQ(translatorListTop, 2);
  EXPECT_EQ(headlessRowText(0).substr(25, 30), "T R A N S L A T O R    M E N U");
  EXPECT_EQ(headlessRowText(1).substr(34, 10), "ZANTOR Mac");
  EXPECT_EQ(headlessChar(2, 23), 0xC9);
  EXPECT_EQ(headlessChar(19, 57), 0xBC);
  EXPECT_EQ(headlessChar(3, 40), 0x18);   // entries above the window
  EXPECT_EQ(headlessChar(18, 40), 0x19);  // and below it
  EXPECT_EQ(headlessText(4, 39, 3), "F02");
  EXPECT_EQ(headlessText(17, 39, 3), "F15");
  EXPECT_EQ(headlessText(17, 25, 7), "FROM ->");
  EXPECT_EQ(headlessAttr(17, 25), settings.barAttr);
  EXPECT_EQ(headlessText(4, 25, 7), "       ");  // TO at entry 1 is above
  EXPECT_EQ(headlessRowText(24).substr(0, 16), "CMDS: Help Quit ");
}

TEST_F(TranslatorMenu, EmptyTableSaysSoAndChangesNothing) {
  writeFile(work / "CONFIG.ZTM", "");
  loadTranslatorTable();
  settings.fromTranslator = 4;
  settings.toTranslator = 9;
  keyboardPush(KEYWORD_ENTER);
  translatorMenu();
  EXPECT_EQ(headlessRowText(23).substr(0, 41), NO_TRANSLATORS_TEXT);
  EXPECT_EQ(settings.fromTranslator, 4);
  EXPECT_EQ(settings.toTranslator, 9);
}

TEST_F(TranslatorMenu, HelpPageAndQuitByLetterOrEnter) {
  load(3);
  keyboardPush(KEYWORD_F1);
  keyboardPush(KEYWORD_ENTER);  // leaves the help page
  keyboardPush(keyWordForAscii(' '));
  keyboardPush(KEYWORD_ENTER);  // Enter on Quit
  translatorMenu();
  EXPECT_EQ(keyboardQueued(), 0);
  EXPECT_EQ(commandLetter, 'Q');
  keyboardPush(keyWordForAscii('h'));
  keyboardPush(KEYWORD_ENTER);
  keyboardPush(keyWordForAscii('q'));
  translatorMenu();
  EXPECT_EQ(keyboardQueued(), 0);
}

}  // namespace
