/*
 * Checks the questions, error messages and line input on row 23, and the teletype output that
 * scrolls above a fixed hint on row 24. Keys are queued before the call that reads them, and the
 * tests then compare the return value, the screen, the beeps and the keys left over. Loops call
 * headlessBegin again for a new case, so that beeps and screen contents do not carry over from the
 * one before.
 */
#include "screen/prompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/settings.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/teletype.h"
#include "screen/textscreen.h"

namespace {

// resultCode is cleared because showError decides by it whether there is anything to report.
class Prompts : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessBegin();
    detectVideo();
    resultCode = 0;
  }
};

// Pins texts to their indexes, so a message inserted in the middle of the table is noticed.
// Entries 24 and 26 must be empty strings, not null pointers, which EXPECT_STREQ would tell apart.
TEST_F(Prompts, MessagesTable) {
  EXPECT_STREQ(errorMessages[1], "File(s) not within specified time frame. Not copied!");
  EXPECT_STREQ(errorMessages[16], "Could not create Directory/Folder ");
  EXPECT_STREQ(errorMessages[21], "Cannot view a Director/Folder.");
  EXPECT_STREQ(errorMessages[22], "Cannot Find ZTMAC.EXE. Your Options settings were not saved.");
  EXPECT_STREQ(errorMessages[25], "Erase aborted....");
  EXPECT_STREQ(errorMessages[24], "");
  EXPECT_STREQ(errorMessages[26], "");
}

TEST_F(Prompts, YesNoAnswers) {
  struct Case {
    uint16_t word;
    int yes;
    char echo;
  } cases[] = {
      {keyWordForAscii('y'), 1, 'Y'}, {keyWordForAscii('Y'), 1, 'Y'},
      {KEYWORD_ENTER, 0, 'N'},        {KEYWORD_ESC, 0, 'N'},
      {keyWordForAscii('n'), 0, 'N'}, {keyWordForAscii('x'), 0, 'X'},
      {keyWordForAscii(25), 0, 'Y'},  // Ctrl-Y folds to Y: echoed, but the fold gives 'Y' == yes
  };
  // The prompt and its "(Y/N)" tail take 19 cells, so the echo is the twentieth character. Enter
  // and Esc echo N, while another letter such as x echoes itself in upper case and still means no.
  for (const Case& c : cases) {
    headlessBegin();
    keyboardPush(c.word);
    int yes = askYesNo("Ok to quit?");
    std::string row = headlessRowText(23);
    EXPECT_EQ(row.substr(0, 20), std::string("Ok to quit?  (Y/N) ") + c.echo) << std::hex << c.word;
    if (c.word == keyWordForAscii(25)) {
      EXPECT_EQ(yes, 1);
    } else {
      EXPECT_EQ(yes, c.yes) << std::hex << c.word;
    }
    EXPECT_EQ(videoGetCursorShape(), CURSOR_SHAPE_HIDDEN);
  }
}

TEST_F(Prompts, ShowErrorBothForms) {
  // With resultCode 0 the call returns 1 without a beep, a text or a wait for a key; none is
  // queued here.
  EXPECT_EQ(showError("Copy", 1), 1);
  EXPECT_EQ(headlessBeeps(), 0);
  EXPECT_EQ(headlessRowText(23), std::string(80, ' '));

  resultCode = ERR_DISK_FULL;
  keyboardPushText("z");
  EXPECT_EQ(showError("README.TXT", 1), 0);
  EXPECT_EQ(headlessBeeps(), 1);
  std::string row = headlessRowText(23);
  // The name is drawn in attribute 7 and the message, from column 11 on, in bright 15. The key
  // that ends the wait is echoed in upper case after the dots.
  EXPECT_EQ(row.substr(0, 46), "README.TXT Target disk full! Press any key...Z");
  EXPECT_EQ(headlessAttr(23, 0), 7);
  EXPECT_EQ(headlessAttr(23, 11), 15);
  EXPECT_EQ(resultCode, ERR_DISK_FULL);

  resultCode = ERR_OVERWRITE_DECLINED;  // no text: prefix and tail only
  keyboardPushText(" ");
  showError("A.TXT", 1);
  EXPECT_EQ(headlessRowText(23).substr(0, 24), "A.TXT  Press any key... ");

  ttyClear();
  ttyPutString("copying");
  resultCode = ERR_COPY_ABORTED;
  // A second argument of 0 selects the teletype form: the name is left out, the message goes on a
  // row of its own below "copying", and no key is awaited. Afterwards the output stands on the
  // next row and the attribute is back at 7.
  EXPECT_EQ(showError("ignored", 0), 0);
  EXPECT_EQ(headlessRowText(0).substr(0, 8), "copying ");
  EXPECT_EQ(headlessRowText(1).substr(0, 17), "Copy aborted.... ");
  EXPECT_EQ(headlessAttr(1, 0), 0x0F);
  EXPECT_EQ(ttyRow, 2);
  EXPECT_EQ(currentAttr, 7);
}

// One run of editLine: the default text in the buffer, the key words queued, and what must come
// out. result is null where the edit is cancelled, and the buffer is then not compared.
struct EditCase {
  const char* name;
  const char* initial;
  int maxLength;
  std::vector<uint16_t> keys;
  int accepted;
  const char* result;
  int beeps;
};

TEST_F(Prompts, EditLineFirstKeyAndLimits) {
  // Turns a text into key words; the cast keeps characters above 127 from becoming negative.
  auto t = [](const char* s) {
    std::vector<uint16_t> keys;
    for (; *s; ++s) keys.push_back(keyWordForAscii(static_cast<uint8_t>(*s)));
    return keys;
  };
  // Takes the list by value, so the key is appended to a copy.
  auto with = [](std::vector<uint16_t> keys, uint16_t last) {
    keys.push_back(last);
    return keys;
  };
  EditCase cases[] = {
      {"enter keeps the default", "README.TXT", 12, {KEYWORD_ENTER}, 1, "README.TXT", 0},
      {"a letter replaces it", "README.TXT", 12, with(t("X"), KEYWORD_ENTER), 1, "X", 0},
      {"lower case stays", "", 12, with(t("ab"), KEYWORD_ENTER), 1, "ab", 0},
      {"backspace first empties and beeps",
       "README.TXT",
       12,
       {KEYWORD_BACKSPACE, KEYWORD_ENTER},
       1,
       "",
       1},
      {"thirteenth key ignored", "", 12, with(t("ABCDEFGHIJKLM"), KEYWORD_ENTER), 1, "ABCDEFGHIJKL",
       0},
      {"left removes",
       "",
       12,
       {keyWordForAscii('A'), keyWordForAscii('B'), KEYWORD_LEFT, KEYWORD_ENTER},
       1,
       "A",
       0},
      {"del empties", "", 12, with(with(t("ABC"), 0x0E7F), KEYWORD_ENTER), 1, "", 0},
      {"esc cancels", "KEEP", 12, {KEYWORD_ESC}, 0, nullptr, 0},
      {"other keys ignored",
       "",
       5,
       {keyWordForAscii('A'), KEYWORD_F1, KEYWORD_UP, KEYWORD_ENTER},
       1,
       "A",
       0},
  };
  // The first key decides what becomes of the default: Enter keeps it, a letter replaces it, and
  // Backspace empties it with a beep. Later keys edit what has been typed.
  for (const EditCase& c : cases) {
    headlessBegin();
    showPrompt("Copy to:");
    for (uint16_t k : c.keys) keyboardPush(k);
    char buffer[64];
    std::strcpy(buffer, c.initial);
    EXPECT_EQ(editLine(buffer, c.maxLength), c.accepted) << c.name;
    if (c.result) {
      EXPECT_STREQ(buffer, c.result) << c.name;
    }
    EXPECT_EQ(headlessBeeps(), c.beeps) << c.name;
    // Ignored keys must be taken from the queue too, or they would reach the next prompt.
    EXPECT_EQ(keyboardQueued(), 0) << c.name;
    if (c.accepted) {
      // The rest of the row must be blank, so a default that was replaced by a shorter answer
      // leaves no letters behind.
      std::string shown = "Copy to: " + std::string(c.result);
      EXPECT_EQ(headlessRowText(23), shown + std::string(80 - shown.size(), ' ')) << c.name;
    }
  }
  char buffer[8] = "OLD";
  keyboardPush(KEYWORD_ENTER);
  // Enter at once gives an empty answer here, where editLine would have kept "OLD".
  EXPECT_EQ(editLineEmpty(buffer, 7), 1);
  EXPECT_STREQ(buffer, "");
}

// An answer longer than the message line keeps its full length while the
// row shows its end with the cursor after it; the rows around stay as they
// were, and removing characters brings the start back into view.
TEST_F(Prompts, EditLineLongerThanTheRowScrollsSideways) {
  // Marks on the rows above and below, to show whether a long answer runs out of row 23.
  for (int row : {0, 1, 24}) {
    gotoRowCol(row, 0);
    putString("keep");
  }
  std::string letters;
  for (int i = 0; i < 255; ++i) letters += static_cast<char>('a' + i % 26);
  showPrompt("Log to:");
  keyboardPush(KEYWORD_ENTER);
  char buffer[256];
  std::strcpy(buffer, letters.c_str());
  ASSERT_EQ(editLine(buffer, 255), 1);
  EXPECT_EQ(std::string(buffer), letters);
  // The prompt and a blank take columns 0-7. Of the 72 cells left, 71 show the end of the answer,
  // letters 184 to 254, and column 79 is kept free for the cursor.
  EXPECT_EQ(headlessRowText(23), "Log to: " + letters.substr(255 - 71) + " ");
  int row, column;
  videoGetCursorPosition(&row, &column);
  EXPECT_EQ(row, 23);
  EXPECT_EQ(column, 79);
  for (int r : {0, 1, 24}) EXPECT_EQ(headlessRowText(r).substr(0, 5), "keep ") << r;

  // A field from column 40 holds 39 characters: typed on, the start goes out
  // of view; removed again, it comes back.
  const std::string prompt(39, 'P');
  struct Case {
    int typed, removed;
    std::string shown;
  } cases[] = {{45, 0, letters.substr(6, 39)}, {45, 6, letters.substr(0, 39)}};
  // 45 letters in a 39-cell field hide the first 6. After 6 Backspaces the remaining 39 fit again,
  // so the row must start with the first letter.
  for (const Case& c : cases) {
    headlessBegin();
    showPrompt(prompt.c_str());
    keyboardPushText(letters.substr(0, c.typed).c_str());
    for (int i = 0; i < c.removed; ++i) keyboardPush(KEYWORD_BACKSPACE);
    keyboardPush(KEYWORD_ENTER);
    ASSERT_EQ(editLine(buffer, 255), 1);
    EXPECT_EQ(std::string(buffer), letters.substr(0, c.typed - c.removed));
    EXPECT_EQ(headlessRowText(23), prompt + " " + c.shown + " ") << c.removed;
  }
}

TEST_F(Prompts, WaitKeyOrTimeoutSwallowsEnter) {
  keyboardPush(KEYWORD_ENTER);
  keyboardPush(KEYWORD_ENTER);
  keyboardPushText("ab");
  waitKeyOrTimeout();
  // Four keys were queued; had the first Enter ended the wait, three would be left.
  EXPECT_EQ(keyboardQueued(), 1);  // 'a' ended it; 'b' waits
  keyboardClear();
  waitKeyOrTimeout();  // no key: returns after the 3 seconds
  EXPECT_EQ(keyboardQueued(), 0);
}

TEST_F(Prompts, TeletypeWrapsTabsAndScrollsAboveTheHint) {
  openProgressScreen();
  std::string hint = headlessRowText(24);
  EXPECT_EQ(hint, std::string(25, ' ') + "Press <ESC> to Abort." + std::string(34, ' '));
  EXPECT_EQ(headlessAttr(24, 0), 0x70);
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += static_cast<char>('0' + i % 10);
  ttyPutString(eighty.c_str());
  // A full row does not wrap by itself: the column stays at 80 until the next character, which
  // then starts row 1. A text of exactly 80 characters is therefore not followed by an empty row.
  EXPECT_EQ(ttyColumn, 80);
  EXPECT_EQ(ttyRow, 0);
  EXPECT_EQ(headlessRowText(0), eighty);
  ttyPutChar('x');
  EXPECT_EQ(ttyRow, 1);
  EXPECT_EQ(headlessChar(1, 0), 'x');
  ttyPutString(
      "\r"
      "abc\t|");  // tab from column 3: five blanks
  EXPECT_EQ(headlessText(1, 0, 9), "abc     |");
  ttyPutChar('\x07');  // ignored
  ttyPutChar('\r');
  for (int i = 0; i < 78; ++i) ttyPutChar('-');
  // The next tab stop would be column 80, but the tab stops at 79, so the bar still fits on this
  // row.
  ttyPutString("\t|");  // tab from column 78: one blank
  EXPECT_EQ(headlessText(1, 77, 3), "- |");
  ttyPutChar('\t');  // on a full row: a new line, nothing written
  EXPECT_EQ(ttyRow, 2);
  EXPECT_EQ(ttyColumn, 0);
  EXPECT_EQ(headlessRowText(2), std::string(80, ' '));
  // The output is at the start of row 2, so 21 line feeds bring it to row 23, whose letter is 'A'
  // + 23 = 'X'.
  for (int row = 3; row <= 23; ++row) {
    ttyPutChar('\n');
    ttyPutChar(static_cast<char>('A' + row));
  }
  EXPECT_EQ(ttyRow, 23);
  EXPECT_EQ(headlessChar(23, 0), 'X');
  // A line feed on row 23 scrolls rows 0-23 up by one and leaves ttyRow where it is: X moves to
  // row 22, the old row 0 is gone, and the hint on row 24 stays.
  ttyPutString("\nlast");
  EXPECT_EQ(ttyRow, 23);
  EXPECT_EQ(headlessChar(22, 0), 'X');
  EXPECT_EQ(headlessText(23, 0, 5), "last ");
  EXPECT_EQ(headlessRowText(0).substr(76), "-- |");  // row 1 moved up
  EXPECT_EQ(headlessRowText(24), hint);
}

}  // namespace
