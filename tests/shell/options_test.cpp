#include "shell/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/textscreen.h"

namespace fs = std::filesystem;

namespace {

uint16_t packed(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessBegin();
    detectVideo();
    ASSERT_TRUE(allocateBuffers());
    saved = settings;
    paneCount[0] = paneCount[1] = 0;
    loadOptionForm();
    formatCopyDate();
  }
  void TearDown() override {
    settings = saved;
    formatCopyDate();
  }
  void setColours(int lo, int hi, int bg) {
    optionFields[FIELD_LOLIGHT].value = static_cast<uint16_t>(lo);
    optionFields[FIELD_HILIGHT].value = static_cast<uint16_t>(hi);
    optionFields[FIELD_BACKGROUND].value = static_cast<uint16_t>(bg);
  }
  // Keys for the Copy Date editor: text typed, or the BIOS words given.
  void push(const std::vector<uint16_t>& words) {
    for (uint16_t w : words) keyboardPush(w);
  }
  SettingsBlock saved;
};

TEST_F(Options, ColourRules) {
  struct Case {
    int field, lo, hi, bg;
    KeyCode key;
    int expected;
  } cases[] = {
      {FIELD_LOLIGHT, 3, 7, 1, '1', 3},  // the background's digit: refused
      {FIELD_LOLIGHT, 3, 7, 1, '5', 5},
      {FIELD_LOLIGHT, 3, 7, 1, '8', 3},        // no colour 8
      {FIELD_LOLIGHT, 2, 7, 1, KEY_RIGHT, 0},  // down one, past the background
      {FIELD_LOLIGHT, 0, 7, 1, KEY_LEFT, 2},   // up one, past the background
      {FIELD_LOLIGHT, 7, 7, 1, KEY_LEFT, 0},   // wraps 7 to 0
      {FIELD_LOLIGHT, 7, 7, 0, KEY_LEFT, 1},   // wraps, then past the background
      {FIELD_LOLIGHT, 1, 7, 0, KEY_RIGHT, 7},  // 0 is the background: on to 7
      {FIELD_HILIGHT, 7, 4, 5, KEY_LEFT, 6},
      {FIELD_HILIGHT, 7, 6, 5, KEY_RIGHT, 4},
      {FIELD_HILIGHT, 7, 6, 5, '5', 6},
      {FIELD_HILIGHT, 7, 6, 5, '7', 7},           // may equal LoLight
      {FIELD_BACKGROUND, 2, 3, 1, KEY_RIGHT, 4},  // past both foregrounds
      {FIELD_BACKGROUND, 2, 3, 4, KEY_LEFT, 1},
      {FIELD_BACKGROUND, 7, 0, 6, KEY_RIGHT, 1},  // wraps past 7 and 0
      {FIELD_BACKGROUND, 7, 7, 0, KEY_LEFT, 6},
      {FIELD_BACKGROUND, 2, 3, 1, '2', 1},
      {FIELD_BACKGROUND, 2, 3, 1, '3', 1},
      {FIELD_BACKGROUND, 2, 3, 1, '5', 5},
      {FIELD_BACKGROUND, 2, 3, 1, 'Y', 1},
  };
  for (const Case& c : cases) {
    setColours(c.lo, c.hi, c.bg);
    editOptionField(c.field, c.key);
    EXPECT_EQ(optionFields[c.field].value, c.expected)
        << "field " << c.field << " lo " << c.lo << " hi " << c.hi << " bg " << c.bg << " key "
        << c.key;
  }
}

// From every allowed state, no key of any colour field makes a foreground
// equal to the background.
TEST_F(Options, NoKeyMakesAForegroundTheBackground) {
  std::vector<KeyCode> keys = {KEY_LEFT, KEY_RIGHT};
  for (char d = '0'; d <= '7'; ++d) keys.push_back(static_cast<KeyCode>(d));
  for (int lo = 0; lo < 8; ++lo) {
    for (int hi = 0; hi < 8; ++hi) {
      for (int bg = 0; bg < 8; ++bg) {
        if (lo == bg || hi == bg) continue;
        for (int field : {FIELD_LOLIGHT, FIELD_HILIGHT, FIELD_BACKGROUND}) {
          for (KeyCode key : keys) {
            setColours(lo, hi, bg);
            editOptionField(field, key);
            int b = optionFields[FIELD_BACKGROUND].value;
            ASSERT_NE(optionFields[FIELD_LOLIGHT].value, b) << lo << hi << bg << field << key;
            ASSERT_NE(optionFields[FIELD_HILIGHT].value, b) << lo << hi << bg << field << key;
            ASSERT_LT(optionFields[field].value, 8);
          }
        }
      }
    }
  }
}

TEST_F(Options, ChoiceKinds) {
  struct Case {
    int field;
    uint16_t from;
    KeyCode key;
    uint16_t expected;
  } cases[] = {
      {2, 0, KEY_LEFT, 1}, {2, 1, KEY_RIGHT, 0}, {2, 0, 'Y', 1},       {2, 1, 'N', 0},
      {2, 1, 'X', 1},      {7, 0, KEY_LEFT, 5},  {7, 5, KEY_RIGHT, 0}, {7, 2, KEY_RIGHT, 3},
      {9, 0, KEY_LEFT, 4}, {9, 4, KEY_RIGHT, 0}, {10, 0, KEY_LEFT, 3}, {10, 3, KEY_RIGHT, 0},
      {11, 0, '2', 1},     {11, 1, '1', 0},      {11, 1, KEY_LEFT, 0}, {11, 0, '3', 0},
      {0, 0, KEY_LEFT, 5}, {0, 5, KEY_RIGHT, 0}, {0, 2, 'Y', 2},       {1, 0, 'M', 1},
      {1, 1, 'T', 0},      {1, 1, KEY_RIGHT, 0}, {8, 3, KEY_LEFT, 3},  // the date field's word is
                                                                       // its editing position
  };
  for (const Case& c : cases) {
    optionFields[c.field].value = c.from;
    editOptionField(c.field, c.key);
    EXPECT_EQ(optionFields[c.field].value, c.expected) << "field " << c.field << " key " << c.key;
  }
}

TEST_F(Options, CopyDateEditor) {
  struct Case {
    const char* typed;  // digits and Left (<), Right (>), Esc (e), Enter (n)
    uint16_t last;      // the BIOS word that ends the editing
    uint16_t before;    // copyDate when the field is entered
    uint16_t date;      // copyDate afterwards
    const char* text;
    int beeps;
  } cases[] = {
      {"022988", KEYWORD_UP, 0, packed(1988, 2, 29), "02/29/88", 0},
      {"022989", KEYWORD_UP, 0, 0, "mm/dd/yy", 1},
      {"043188", KEYWORD_DOWN, 0, 0, "mm/dd/yy", 1},
      {"023088", KEYWORD_DOWN, 0, 0, "mm/dd/yy", 1},
      {"123199", KEYWORD_UP, 0, packed(1999, 12, 31), "12/31/99", 0},
      {"010180", KEYWORD_UP, 0, packed(1980, 1, 1), "01/01/80", 0},
      {"130188", KEYWORD_UP, 0, 0, "mm/dd/yy", 1},
      {"010088", KEYWORD_UP, 0, 0, "mm/dd/yy", 1},
      {"063188", KEYWORD_UP, 0, 0, "mm/dd/yy", 1},
      {"022900", KEYWORD_UP, 0, packed(2000, 2, 29), "02/29/00", 0},
      {"030124", KEYWORD_UP, 0, packed(2024, 3, 1), "03/01/24", 0},
      {"022923", KEYWORD_UP, 0, 0, "mm/dd/yy", 1},
      // A first digit clears the date even when the typing is abandoned.
      {"1", KEYWORD_UP, packed(1988, 5, 12), 0, "mm/dd/yy", 0},
      // Left steps back over the "/" and puts the template letter back.
      {"12<<1", KEYWORD_DOWN, 0, 0, "mm/dd/yy", 0},
      {"11<10588", KEYWORD_UP, 0, packed(1988, 11, 5), "11/05/88", 0},
      // Above position 0 Esc, Enter, Right and letters are ignored.
      {"05e n>R1288", KEYWORD_UP, 0, packed(1988, 5, 12), "05/12/88", 0},
      // At position 0 Left and Right are ignored and the date stays.
      {"<>", KEYWORD_ESC, packed(1988, 5, 12), packed(1988, 5, 12), "05/12/88", 0},
      // Two dates in one visit: the editor stays on the field.
      {"0229890101880", KEYWORD_UP, 0, 0, "mm/dd/yy", 1},
  };
  for (const Case& c : cases) {
    headlessBegin();
    settings.copyDate = c.before;
    formatCopyDate();
    optionFields[FIELD_COPY_DATE].value = 0;
    for (const char* p = c.typed; *p; ++p) {
      switch (*p) {
        case '<': keyboardPush(KEYWORD_LEFT); break;
        case '>': keyboardPush(KEYWORD_RIGHT); break;
        case 'e': keyboardPush(KEYWORD_ESC); break;
        case 'n': keyboardPush(KEYWORD_ENTER); break;
        default: keyboardPush(keyWordForAscii(static_cast<uint8_t>(*p)));
      }
    }
    keyboardPush(c.last);
    KeyCode ended = editCopyDate();
    KeyCode expected = (c.last & 0xFF) != 0 ? (c.last & 0xFF) : 128 + (c.last >> 8);
    EXPECT_EQ(ended, expected) << c.typed;
    EXPECT_EQ(settings.copyDate, c.date) << c.typed;
    EXPECT_STREQ(copyDateText, c.text) << c.typed;
    EXPECT_EQ(headlessBeeps(), c.beeps) << c.typed;
    EXPECT_EQ(optionFields[FIELD_COPY_DATE].value, 0) << c.typed;
    EXPECT_EQ(headlessText(16, 14, 8), c.text) << c.typed;
    EXPECT_EQ(headlessAttr(16, 14), settings.loLightAttr) << c.typed;
  }
}

TEST_F(Options, CopyDateCommandKeysLeaveAtPositionZero) {
  for (char letter : std::string("SRXHQ")) {
    headlessBegin();
    settings.copyDate = packed(1988, 5, 12);
    formatCopyDate();
    optionFields[FIELD_COPY_DATE].value = 0;
    keyboardPush(keyWordForAscii(static_cast<uint8_t>(letter + 32)));  // folded to upper case
    EXPECT_EQ(editCopyDate(), letter);
    EXPECT_EQ(settings.copyDate, packed(1988, 5, 12));
  }
}

TEST_F(Options, UpAndDownWrapAndLeavingAppliesTheForm) {
  // Up from Creator is BackGnd Color; Down from there is Creator again.
  push({KEYWORD_UP, KEYWORD_RIGHT, KEYWORD_DOWN, KEYWORD_RIGHT, keyWordForAscii('q')});
  optionsMenu();
  EXPECT_EQ(settings.creatorIndex, 1);
  EXPECT_EQ(settings.loLightAttr, 0x17);
  EXPECT_EQ(settings.hiLightAttr, 0x1F);
  EXPECT_EQ(settings.barAttr, 0x70);
  EXPECT_EQ(keyboardQueued(), 0);
}

TEST_F(Options, ColourChangesShowOnlyAfterLeaving) {
  // LoLight 7 to 6 and Remove Snow on; the menu itself keeps its colours.
  push({KEYWORD_UP, KEYWORD_UP, KEYWORD_UP, KEYWORD_RIGHT, KEYWORD_UP, keyWordForAscii('y'),
        KEYWORD_ESC});
  optionsMenu();
  EXPECT_EQ(headlessAttr(4, 2), 0x0F);  // "Creator:" redrawn in the old HiLight
  EXPECT_EQ(settings.loLightAttr, 6);
  EXPECT_EQ(settings.removeSnow, 1);
  EXPECT_EQ(snowFree, 1);
  snowFree = 0;
}

TEST_F(Options, RestoreFromTheCopyDateFieldKeepsTheTranslators) {
  settings.creatorIndex = 3;
  settings.sortBy = 2;
  settings.baudCode = 3;
  settings.copyDate = packed(1988, 5, 12);
  settings.loLightAttr = 0x12;
  settings.hiLightAttr = 0x1E;
  settings.barAttr = 0x60;
  settings.fromTranslator = 2;
  settings.toTranslator = 3;
  for (int i = 0; i < 8; ++i) keyboardPush(KEYWORD_DOWN);
  // On the Copy Date field at position 0, R is Restore.
  push({keyWordForAscii('r'), keyWordForAscii('y')});
  push({keyWordForAscii('q')});
  optionsMenu();
  EXPECT_EQ(keyboardQueued(), 0);
  EXPECT_EQ(settings.creatorIndex, 0);
  EXPECT_EQ(settings.sortBy, 0);
  EXPECT_EQ(settings.baudCode, 0);
  EXPECT_EQ(settings.copyDate, 0);
  EXPECT_EQ(settings.loLightAttr, 7);
  EXPECT_EQ(settings.hiLightAttr, 15);
  EXPECT_EQ(settings.barAttr, 112);
  EXPECT_EQ(settings.fromTranslator, 2);
  EXPECT_EQ(settings.toTranslator, 3);
}

TEST_F(Options, RestoreAnsweredNoChangesNothing) {
  settings.creatorIndex = 3;
  settings.copyDate = packed(1988, 5, 12);
  push({keyWordForAscii('r'), keyWordForAscii('n'), keyWordForAscii('q')});
  optionsMenu();
  EXPECT_EQ(settings.creatorIndex, 3);
  EXPECT_EQ(settings.copyDate, packed(1988, 5, 12));
  EXPECT_EQ(headlessRowText(23), std::string(80, ' '));
}

// Enter with the command cursor on Save saves; with no program file to be
// found and no place for the per-user record, error 22 is shown and the
// form stays applied.
TEST_F(Options, SaveWithoutTheProgramFileIsErrorTwentyTwo) {
  char tmpl[] = "/tmp/options-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  std::ofstream(dir / "blocked") << "a file, not a folder";
  setenv("XDG_CONFIG_HOME", (dir / "blocked").c_str(), 1);
  fs::path here = fs::current_path();
  std::string path = getenv("PATH") ? getenv("PATH") : "";
  fs::current_path(dir);
  setenv("PATH", dir.c_str(), 1);
  push({KEYWORD_RIGHT, keyWordForAscii(' '), keyWordForAscii(' '), KEYWORD_ENTER,
        keyWordForAscii('y'), keyWordForAscii('x')});
  push({keyWordForAscii('q')});
  resultCode = 0;
  optionsMenu();
  fs::current_path(here);
  setenv("PATH", path.c_str(), 1);
  fs::remove_all(dir);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(resultCode, ERR_SETTINGS_NOT_SAVED);
  EXPECT_EQ(headlessBeeps(), 1);
  EXPECT_EQ(settings.creatorIndex, 1);
  EXPECT_EQ(keyboardQueued(), 0);
}

}  // namespace
