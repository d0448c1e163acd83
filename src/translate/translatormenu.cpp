/*
 * Runs a full-screen list in which two indicators are moved over the sorted translator table,
 * writing each accepted move straight into the settings. translatorMenu first clamps the stored
 * indexes and paints everything; each turn of its loop then scrolls the active indicator into
 * view, highlights it and handles one key. translatorListTop and fromActive are shared by the
 * drawing and moving helpers, which compute screen rows from the former and pick the index to
 * change by the latter. The helpers rely on a table with at least one entry.
 */
#include "translate/translatormenu.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/commandkey.h"
#include "platform/keys.h"
#include "screen/help.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"
#include "translate/translators.h"

const char* const translatorBar[3] = {"Help", "Quit", ""};
int16_t translatorListTop = 0;

namespace {

constexpr int FRAME_TOP = 2;
constexpr int FRAME_BOTTOM = 19;
constexpr int FRAME_LEFT = 23;
constexpr int FRAME_RIGHT = 57;
constexpr int MARK_UP_ROW = 3;
constexpr int MARK_DOWN_ROW = 18;
constexpr int MARK_COLUMN = 40;
constexpr int LIST_ROW = 4;
constexpr int LIST_LEFT = 24;
constexpr int LIST_RIGHT = 55;  // the scrolled window
constexpr int LIST_WIDTH = 33;  // an empty line: columns 24-56
constexpr int NAME_CENTRE = 40;
constexpr int FROM_COLUMN = 25;
constexpr int TO_COLUMN = 49;
constexpr int INDICATOR_WIDTH = 7;
constexpr uint8_t MARK_UP = 0x18;
constexpr uint8_t MARK_DOWN = 0x19;

int fromActive = 1;  // which indicator the arrows move

uint8_t lo() { return static_cast<uint8_t>(settings.loLightAttr); }
uint8_t hi() { return static_cast<uint8_t>(settings.hiLightAttr); }

int16_t* activeIndex() { return fromActive ? &settings.fromTranslator : &settings.toTranslator; }
int16_t otherIndex() { return fromActive ? settings.toTranslator : settings.fromTranslator; }

// Draws an indicator (FROM when from is set) on the row of its entry, when
// that row is in the window.
void drawIndicator(int from, uint8_t attr) {
  int index = from ? settings.fromTranslator : settings.toTranslator;
  // With translatorListTop 5 the window holds entries 5 to 18, and entry 7 goes on row 4 + 7 - 5 =
  // 6.
  if (index < translatorListTop || index >= translatorListTop + TRANSLATOR_LIST_LINES) return;
  gotoRowCol(LIST_ROW + index - translatorListTop, from ? FROM_COLUMN : TO_COLUMN);
  setAttr(attr);
  putString(from ? "FROM ->" : "<- TO");
}

void eraseActiveIndicator() {
  int index = *activeIndex();
  if (index < translatorListTop || index >= translatorListTop + TRANSLATOR_LIST_LINES) return;
  gotoRowCol(LIST_ROW + index - translatorListTop, fromActive ? FROM_COLUMN : TO_COLUMN);
  setAttr(lo());
  // Seven blanks cover the longer text, "FROM ->", and also the five characters of "<- TO".
  for (int i = 0; i < INDICATOR_WIDTH; ++i) putChar(' ');
}

// The list line of an entry (blanks past the table), with the indicators
// that belong to it in hiLightAttr.
void drawListLine(int index) {
  int row = LIST_ROW + index - translatorListTop;
  setAttr(lo());
  if (index >= translatorCount) {
    gotoRowCol(row, LIST_LEFT);
    for (int i = 0; i < LIST_WIDTH; ++i) putChar(' ');
  } else {
    const char* name = translatorTable[index].name;
    // Names are centred on column 40: one of 15 characters fills columns 33 to 47, clear of FROM
    // at 25-31 and TO at 49-55.
    gotoRowCol(row, NAME_CENTRE - static_cast<int>(std::strlen(name)) / 2);
    putString(name);
  }
  // Drawn after the name, for both indicators, because a line that scrolls in may belong to the
  // inactive one as well.
  if (settings.fromTranslator == index) drawIndicator(1, hi());
  if (settings.toTranslator == index) drawIndicator(0, hi());
}

void drawFrame() {
  setAttr(hi());
  for (int row = FRAME_TOP; row <= FRAME_BOTTOM; ++row) {
    int edge = row == FRAME_TOP || row == FRAME_BOTTOM;
    gotoRowCol(row, FRAME_LEFT);
    putChar(row == FRAME_TOP ? 0xC9 : row == FRAME_BOTTOM ? 0xC8 : 0xBA);
    for (int column = FRAME_LEFT + 1; column < FRAME_RIGHT; ++column) putChar(edge ? 0xCD : ' ');
    putChar(row == FRAME_TOP ? 0xBB : row == FRAME_BOTTOM ? 0xBC : 0xBA);
  }
}

void drawScrollMarks() {
  setAttr(hi());
  gotoRowCol(MARK_UP_ROW, MARK_COLUMN);
  // A blank is written when there is nothing more that way, which removes an earlier mark. With 20
  // entries the lower mark shows while translatorListTop is below 6.
  putChar(translatorListTop > 0 ? MARK_UP : ' ');
  gotoRowCol(MARK_DOWN_ROW, MARK_COLUMN);
  putChar(translatorListTop + TRANSLATOR_LIST_LINES < translatorCount ? MARK_DOWN : ' ');
}

void drawMenuScreen() {
  setAttr(lo());
  for (int row = 0; row <= 23; ++row) clearRow(row);
  drawCommandBar(translatorBar);
  setAttr(hi());
  gotoRowCol(0, 25);
  putString("T R A N S L A T O R    M E N U");
  gotoRowCol(1, 34);
  putString("ZANTOR Mac");
  drawFrame();
  drawScrollMarks();
  for (int k = 0; k < TRANSLATOR_LIST_LINES; ++k) drawListLine(translatorListTop + k);
}

// Scrolls the list by one line until the active indicator's entry is in the
// window, drawing each entry that comes in.
void bringActiveIntoView() {
  int index = *activeIndex();
  while (index < translatorListTop) {
    setAttr(lo());
    scrollWindow(LIST_ROW, LIST_LEFT, LIST_ROW + TRANSLATOR_LIST_LINES - 1, LIST_RIGHT, 1);
    // The top moves before the line is drawn, since drawListLine computes its row from it: the new
    // entry lands on the first line here, and on the last in the loop below.
    --translatorListTop;
    drawListLine(translatorListTop);
  }
  while (index >= translatorListTop + TRANSLATOR_LIST_LINES) {
    setAttr(lo());
    scrollWindow(LIST_ROW, LIST_LEFT, LIST_ROW + TRANSLATOR_LIST_LINES - 1, LIST_RIGHT, 0);
    ++translatorListTop;
    drawListLine(translatorListTop + TRANSLATOR_LIST_LINES - 1);
  }
}

// One step up (step -1) or down (+1), jumping over the other indicator;
// a move that would leave the table is refused.
void moveActive(int step) {
  // Erased before the move is decided; after a refused move the loop in translatorMenu draws the
  // indicator again at its old place.
  eraseActiveIndicator();
  int16_t* v = activeIndex();
  int o = otherIndex();
  int next = *v + step;
  // With FROM on 3 and TO on 4, a step down takes FROM to 5. In a table of five entries that is
  // past the end, so FROM stays on 3.
  if (next == o) next += step;
  if (*v + step < 0 || *v + step > translatorCount - 1) return;
  if (next < 0 || next > translatorCount - 1) return;
  *v = static_cast<int16_t>(next);
}

// Needs translatorCount above 0; with an empty table it could return -1.
int clampIndex(int index) {
  if (index < 0) return 0;
  return index >= translatorCount ? translatorCount - 1 : index;
}

}  // namespace

void clampTranslatorChoice() {
  if (translatorCount <= 0) return;
  int from = clampIndex(settings.fromTranslator);
  int to = clampIndex(settings.toTranslator);
  if (from == to && translatorCount > 1) {
    // When both land on one entry, TO gives way if clamping changed it, otherwise FROM does. With
    // five entries, FROM 4 and TO 9, TO is clamped to 4 and then set to 3; with both on 0, FROM
    // goes to 1.
    if (to != settings.toTranslator) {
      to = to > 0 ? to - 1 : 1;
    } else {
      from = from > 0 ? from - 1 : 1;
    }
  }
  settings.fromTranslator = static_cast<int16_t>(from);
  settings.toTranslator = static_cast<int16_t>(to);
}

void translatorMenu() {
  commandLetter = 'H';
  if (translatorCount <= 0) {
    showPrompt(NO_TRANSLATORS_TEXT);
    getPromptKey();
    return;
  }
  clampTranslatorChoice();
  // The list opens at its first entry, and bringActiveIntoView then scrolls down to the FROM entry
  // if it lies further on.
  translatorListTop = 0;
  fromActive = 1;
  drawMenuScreen();
  for (;;) {
    bringActiveIntoView();
    drawIndicator(fromActive, static_cast<uint8_t>(settings.barAttr));
    drawScrollMarks();
    KeyCode key = getCommandKey(0);
    if (isCommandLetter(translatorBar, key)) {
      commandLetter = static_cast<uint8_t>(key);
      drawCommandBar(translatorBar);
    }
    // Enter is replaced by the letter in commandLetter, so it takes the same case as typing that
    // letter.
    if (key == KEY_ENTER) key = commandLetter;
    switch (key) {
      case KEY_UP: moveActive(-1); break;
      case KEY_DOWN: moveActive(1); break;
      case KEY_LEFT:
      case KEY_RIGHT:
        // The indicator being left goes back to hiLightAttr; the next turn paints the other one in
        // barAttr, scrolling to it first if needed.
        drawIndicator(fromActive, hi());
        fromActive = !fromActive;
        break;
      case KEY_SPACE:
        stepCommandCursor(translatorBar, 1);
        drawCommandBar(translatorBar);
        break;
      case KEY_BACKSPACE:
        stepCommandCursor(translatorBar, 0);
        drawCommandBar(translatorBar);
        break;
      case KEY_F1:
      case 'H':
        showTranslatorHelp();
        drawMenuScreen();
        break;
      case KEY_ESC:
      case 'Q': return;
      default: break;
    }
  }
}
