// The Options menu: the form's screen, its key loop, Save, Restore and
// leaving.
#include "shell/options.h"

#include "core/fileservices.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/commandkey.h"
#include "files/redraw.h"
#include "files/sorting.h"
#include "screen/help.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"
#include "translate/translatormenu.h"

const char* const optionsBar[6] = {"Help", "X-lators", "Save", "Restore", "Quit", ""};

namespace {

// The settings word of each field; null for the Copy Date (edited in
// place) and the three colours (kept in the attributes).
constexpr uint16_t SettingsBlock::*FIELD_WORDS[OPTION_FIELD_COUNT] = {
    &SettingsBlock::creatorIndex,
    &SettingsBlock::transferMethod,
    &SettingsBlock::convertIntlChars,
    &SettingsBlock::convertCrLf,
    &SettingsBlock::convertToAscii,
    &SettingsBlock::copyNewerOnly,
    &SettingsBlock::confirmOverwrite,
    &SettingsBlock::dateRangeOp,
    nullptr,
    &SettingsBlock::sortBy,
    &SettingsBlock::baudCode,
    &SettingsBlock::commPort,
    &SettingsBlock::removeSnow,
    nullptr,
    nullptr,
    nullptr,
};

// Double-line box characters of the PC character set, code page 437.
constexpr uint8_t DOUBLE_HORIZONTAL = 0xCD;
constexpr uint8_t DOUBLE_VERTICAL = 0xBA;
constexpr uint8_t CORNER_TOP_LEFT = 0xC9;
constexpr uint8_t CORNER_TOP_RIGHT = 0xBB;
constexpr uint8_t CORNER_BOTTOM_LEFT = 0xC8;
constexpr uint8_t CORNER_BOTTOM_RIGHT = 0xBC;
constexpr uint8_t T_DOWN = 0xCB;
constexpr uint8_t T_UP = 0xCA;
constexpr uint8_t T_RIGHT = 0xCC;  // the line goes on to the right
constexpr uint8_t T_LEFT = 0xB9;   // the line comes from the left
constexpr uint8_t FULL_BLOCK = 219;

struct PlacedText {
  int row;
  int column;
  const char* text;
};
constexpr PlacedText TITLES[] = {
    {0, 28, "O P T I O N S   M E N U"}, {1, 34, "ZANTOR Mac"},
    {2, 10, " Copy Options "},          {2, 46, " Communications Parameters "},
    {18, 6, " Directory Options "},     {9, 46, " Monochrome and Color Display "},
};

// The colour samples under the digits of the three colour fields: the
// attribute of the first sample and the step to the next.
struct SampleRow {
  int row;
  int first;
  int step;
};
// Each row lies one below its field's value and starts in the same column. A sample is two cells
// wide like the digits above it, so the attributes must run in the order of the text: 7 down to 0
// for LoLight, 15 down to 8 (the same colours, bright) for HiLight, 0 up to 7 for the background.
constexpr SampleRow SAMPLES[] = {{14, 7, -1}, {17, 15, -1}, {20, 0, 1}};
constexpr int SAMPLE_COLUMN = 60;

int currentField = 0;
// Cleared by optionsMenu on entry, set by leave, and tested once the key has been handled.
int leaving = 0;

uint8_t lo() { return static_cast<uint8_t>(settings.loLightAttr); }
uint8_t hi() { return static_cast<uint8_t>(settings.hiLightAttr); }

// Copies the words through FIELD_WORDS and takes the colours out of the attributes: bits 0-2 are
// the foreground, bits 4-6 the background. An attribute of 0x17 gives foreground 7 on background
// 1. The mask drops the bright bit, so a HiLight of 0x1F also shows as 7.
void fillFormFrom(const SettingsBlock& block) {
  for (int i = 0; i < OPTION_FIELD_COUNT; ++i) {
    if (FIELD_WORDS[i] != nullptr) optionFields[i].value = block.*FIELD_WORDS[i];
  }
  // This value is the editing position in the date text, not a date.
  optionFields[FIELD_COPY_DATE].value = 0;
  optionFields[FIELD_LOLIGHT].value = block.loLightAttr & 7;
  optionFields[FIELD_HILIGHT].value = block.hiLightAttr & 7;
  optionFields[FIELD_BACKGROUND].value = block.loLightAttr >> 4 & 7;
}

// A middle of 0 means no junction; any other character replaces the line at column 40, where the
// centre divider meets it.
void horizontalLine(int row, int from, int to, uint8_t left, uint8_t middle, uint8_t right) {
  gotoRowCol(row, from);
  putChar(left);
  for (int column = from + 1; column < to; ++column) putChar(DOUBLE_HORIZONTAL);
  putChar(right);
  if (middle != 0) {
    gotoRowCol(row, 40);
    putChar(middle);
  }
}

void drawFrame() {
  horizontalLine(2, 0, 79, CORNER_TOP_LEFT, T_DOWN, CORNER_TOP_RIGHT);
  horizontalLine(22, 0, 79, CORNER_BOTTOM_LEFT, T_UP, CORNER_BOTTOM_RIGHT);
  constexpr int COLUMNS[] = {0, 40, 79};
  for (int row = 3; row <= 21; ++row) {
    for (int column : COLUMNS) {
      gotoRowCol(row, column);
      putChar(DOUBLE_VERTICAL);
    }
  }
  // Drawn after the verticals, so that the T pieces replace the plain bars where the section lines
  // meet them.
  horizontalLine(18, 0, 40, T_RIGHT, 0, T_LEFT);
  horizontalLine(9, 40, 79, T_RIGHT, 0, T_LEFT);
}

void drawSamples() {
  for (const SampleRow& sample : SAMPLES) {
    setAttr(lo());
    gotoRowCol(sample.row, 43);
    putString("(displays)");
    gotoRowCol(sample.row, SAMPLE_COLUMN);
    for (int i = 0; i < 8; ++i) {
      setAttr(static_cast<uint8_t>(sample.first + i * sample.step));
      putChar(FULL_BLOCK);
      putChar(' ');
    }
  }
  setAttr(lo());
}

void clearMessageLine() {
  setAttr(lo());
  clearRow(23);
}

void drawWholeMenu() {
  drawOptionsScreen();
  for (int i = 0; i < OPTION_FIELD_COUNT; ++i) drawOptionField(i, hi());
}

// Puts the old label back to HiLight; the new one is highlighted at the top of the loop in
// optionsMenu. Adding the field count keeps the remainder from going negative: up from field 0
// gives (0 - 1 + 16) % 16 = 15.
void moveField(int step) {
  drawOptionField(currentField, hi());
  currentField = (currentField + step + OPTION_FIELD_COUNT) % OPTION_FIELD_COUNT;
}
void previousField() { moveField(-1); }
void nextField() { moveField(1); }

void stepBarForward() {
  stepCommandCursor(optionsBar, 1);
  drawCommandBar(optionsBar);
}
void stepBarBackward() {
  stepCommandCursor(optionsBar, 0);
  drawCommandBar(optionsBar);
}

void help() {
  showOptionsHelp();
  drawWholeMenu();
}

void translators() {
  translatorMenu();
  drawWholeMenu();
}

// The form is applied before the record is written, since the record is made from the settings.
// Declining leaves the form as edited and the settings as they were. After a failed write the form
// has still been applied for this run.
void save() {
  if (!askYesNo("Ok to save settings?")) {
    clearMessageLine();
    return;
  }
  showPrompt("Writing new defaults...");
  applyOptionForm();
  if (!saveSettingsRecord()) {
    resultCode = ERR_SETTINGS_NOT_SAVED;
    showError("", 1);
  }
  drawWholeMenu();
  clearMessageLine();
}

// The factory values into the form; the attributes, the snow switch and
// the Copy Date at once. The translator choices stay.
void restore() {
  if (askYesNo("Ok to restore default settings?")) {
    // Starts from the current settings, so whatever settingsFactoryValues does not set keeps its
    // present value.
    SettingsBlock factory = settings;
    settingsFactoryValues(&factory);
    fillFormFrom(factory);
    // lo and hi read the live attributes, so these must change before the redraw for the menu to
    // appear in the factory colours. The other words wait in the form until applyOptionForm.
    settings.hiLightAttr = factory.hiLightAttr;
    settings.loLightAttr = factory.loLightAttr;
    settings.barAttr = factory.barAttr;
    snowFree = 0;
    settings.copyDate = 0;
    formatCopyDate();
    drawWholeMenu();
  }
  clearMessageLine();
}

// Ends the loop only; optionsMenu then applies the form for Esc as well as for Q, so leaving does
// not discard edits.
void leave() { leaving = 1; }

struct MenuKey {
  KeyCode key;
  void (*run)();
};
// Searched before the current field sees the key, so a letter listed here can't also set a value.
// The direct choices N, Y, T, M, 1 and 2 are absent and pass through to editOptionField.
const MenuKey MENU_KEYS[] = {
    {KEY_UP, previousField},
    {KEY_DOWN, nextField},
    {KEY_SPACE, stepBarForward},
    {KEY_BACKSPACE, stepBarBackward},
    {KEY_F1, help},
    {'H', help},
    {'S', save},
    {'R', restore},
    {'X', translators},
    {KEY_ESC, leave},
    {'Q', leave},
};

void dispatchMenuKey(KeyCode key) {
  if (isCommandLetter(optionsBar, key)) {
    commandLetter = static_cast<uint8_t>(key);
    drawCommandBar(optionsBar);
  }
  // Replaced before the search, so Enter runs the command whose letter was last chosen on the bar.
  if (key == KEY_ENTER) key = commandLetter;
  for (const MenuKey& entry : MENU_KEYS) {
    if (entry.key == key) {
      entry.run();
      return;
    }
  }
  editOptionField(currentField, key);
}

}  // namespace

void loadOptionForm() { fillFormFrom(settings); }

// The reverse of fillFormFrom. The three colour fields have no word of their own and are combined
// into the attributes, with the one background shared by LoLight and HiLight, while the bar's
// attribute depends on the HiLight colour alone.
void applyOptionForm() {
  for (int i = 0; i < OPTION_FIELD_COUNT; ++i) {
    if (FIELD_WORDS[i] != nullptr) settings.*FIELD_WORDS[i] = optionFields[i].value;
  }
  snowFree = settings.removeSnow;
  int loLight = optionFields[FIELD_LOLIGHT].value;
  int hiLight = optionFields[FIELD_HILIGHT].value;
  int background = optionFields[FIELD_BACKGROUND].value;
  settings.hiLightAttr = hiLightFromColours(hiLight, background);
  settings.loLightAttr = loLightFromColours(loLight, background);
  settings.barAttr = barFromColours(hiLight);
}

void drawOptionsScreen() {
  setAttr(lo());
  clearScreen();
  drawCommandBar(optionsBar);
  setAttr(hi());
  drawFrame();
  // The titles come after the frame because several stand on its horizontal lines, in rows 2, 9
  // and 18.
  for (const PlacedText& title : TITLES) {
    gotoRowCol(title.row, title.column);
    putString(title.text);
  }
  drawSamples();
}

void optionsMenu() {
  // The form is loaded before anything is drawn, because the fields are painted from it and not
  // from the settings.
  loadOptionForm();
  formatCopyDate();
  // Until another letter is chosen, Enter means Help.
  commandLetter = 'H';
  drawWholeMenu();
  currentField = 0;
  leaving = 0;
  while (!leaving) {
    // Repainted on each turn, which shows both a move to another field and a value changed by the
    // last key.
    drawOptionField(currentField, CHOSEN_ATTR);
    // The Copy Date field reads its own keys and returns the one that ended the editing, which is
    // then dispatched like any other: Down, for example, goes on to the next field.
    KeyCode key = currentField == FIELD_COPY_DATE ? editCopyDate() : getCommandKey(0);
    dispatchMenuKey(key);
  }
  // Must precede the re-sort, which is there to bring the panes in line with the sort order just
  // chosen.
  applyOptionForm();
  resortPanes();
}

void optionsCommand() {
  optionsMenu();
  redrawScreen();
}
