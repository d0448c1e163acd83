// The Options menu: a full-screen form over a copy of the settings words.
// The form goes back into the settings when the menu is left or saved;
// Save also writes the settings into the program's own file; Restore puts
// the factory values into the form. The translator choices are set in the
// translator menu, reached with X-lators.
#pragma once
#include <cstdint>

#include "platform/keys.h"
#include "screen/commandbar.h"

// One field: where its label and value stand, its kind and its value (for
// the Copy Date, the editing position 0-7 in copyDateText).
struct OptionField {
  uint16_t labelColumn;
  uint16_t labelRow;
  uint16_t valueColumn;
  uint16_t valueRow;
  uint16_t kind;
  uint16_t value;
};

enum OptionKind {
  KIND_NO_YES = 0,
  KIND_DATE_RANGE = 1,
  KIND_DATE = 2,
  KIND_SORT = 3,
  KIND_BAUD = 4,
  KIND_PORT = 5,
  KIND_COLOUR = 6,      // LoLight or HiLight colour 0-7
  KIND_BACKGROUND = 7,  // background colour 0-7
  KIND_CREATOR = 8,
  KIND_METHOD = 9,
};

constexpr int OPTION_FIELD_COUNT = 16;
constexpr int FIELD_COPY_DATE = 8;
constexpr int FIELD_LOLIGHT = 13;
constexpr int FIELD_HILIGHT = 14;
constexpr int FIELD_BACKGROUND = 15;
constexpr uint8_t CHOSEN_ATTR = 112;  // chosen item, current label

extern OptionField optionFields[OPTION_FIELD_COUNT];
extern const char* const optionLabels[OPTION_FIELD_COUNT];
extern const char* const optionsBar[6];

// Runs the menu until Esc or Q; leaves the form applied to the settings
// and both panes re-sorted. The caller redraws the main screen.
void optionsMenu();
// The Options command of the main screen: optionsMenu, then the main
// screen redrawn (its message line follows on the next pass).
void optionsCommand();

// The form from the settings words (field 8: position 0); the colours
// from the three attributes.
void loadOptionForm();
// The form into the settings words, the snow switch and the three
// attributes (no re-sort).
void applyOptionForm();

// The cleared screen with the bar, titles, frame, section titles and the
// colour samples (no fields).
void drawOptionsScreen();
// The label of the field in labelAttr and its value in loLightAttr, the
// chosen item in CHOSEN_ATTR.
void drawOptionField(int field, uint8_t labelAttr);
// Changes the value of the field for the key (Left, Right, letters and
// digits as its kind allows); other keys change nothing. A foreground
// colour never becomes the background colour, nor the background either
// foreground colour: digits naming one are refused, arrows skip it.
void editOptionField(int field, KeyCode key);
// Edits copyDateText at the position held in field 8 until a key leaves
// the field (Up, Down, or at position 0 any key but Left, Right and a
// digit), which it returns. A first digit clears copyDate; the eighth digit
// completes the date: a valid one is stored, an impossible one beeps and
// clears copyDate. Years 80-99 are 1980-1999, 00-79 are 2000-2079.
KeyCode editCopyDate();
