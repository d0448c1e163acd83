// The help page of the translator selection menu.
#include "core/settings.h"
#include "screen/help.h"
#include "screen/helppage.h"
#include "screen/textscreen.h"

namespace {

constexpr int INTRO_ROW = 3;
constexpr int INTRO_COLUMN = 5;

// Five lines from row 3 fill rows 3 to 7, leaving row 8 blank above the first key on row 9. The
// loop in drawIntro takes its count from this table, so a further line would be drawn on row 8
// without other changes.
constexpr const char* INTRO[] = {
    "The TRANSLATOR SELECTION menu is used to select the FROM and",
    "TO word processor file formats. Once you make a selection your",
    "choices will remain in effect until you quit the ZT-MAC program.",
    "If you SAVE your option settings in the OPTIONS MENU your choices",
    "will be saved for good. Use the following keys to make a selection.",
};

// The second arrow of each pair has an empty description, all nulls, so just its label is drawn
// and the line beside the first arrow serves both.
constexpr HelpItem SELECTION_KEYS[] = {
    {9, {"[UP Arrow]"}, 0, {"Move FROM or TO indicator UP and DOWN the list."}},
    {10, {"[DOWN Arrow]"}, 0, {}},
    {12, {"[LEFT Arrow]"}, 0, {"Changes the indicator between FROM and TO."}},
    {13, {"[RIGHT Arrow]"}, 0, {}},
    {15,
     {"[Spacebar]"},
     0,
     {"Selects a command by moving command line cursor forward one", "command at a time."}},
    {18, {"[Esc]"}, 0, {"Quits the TRANSLATOR SELECTION menu and returns to the", "OPTIONS menu."}},
};

void drawIntro() {
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
  for (int i = 0; i < static_cast<int>(sizeof INTRO / sizeof INTRO[0]); ++i) {
    gotoRowCol(INTRO_ROW + i, INTRO_COLUMN);
    putString(INTRO[i]);
  }
}

// The introduction goes in through drawMore because it starts at column 5 and has no label, which
// an item cannot express with descriptions at column 15.
constexpr HelpPage SELECTION_PAGE = {
    {{1, "---- TRANSLATOR SELECTION ----"}, {0, nullptr}, {0, nullptr}},
    15,
    SELECTION_KEYS,
    sizeof SELECTION_KEYS / sizeof SELECTION_KEYS[0],
    drawIntro};

}  // namespace

void showTranslatorHelp() { showHelpPages(&SELECTION_PAGE, 1); }
