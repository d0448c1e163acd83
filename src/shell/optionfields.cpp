// The fields of the Options menu: their table, how each kind is shown and
// how the keys change its value.
#include "core/settings.h"
#include "screen/textscreen.h"
#include "shell/options.h"

OptionField optionFields[OPTION_FIELD_COUNT] = {
    {2, 4, 11, 4, KIND_CREATOR, 0},   {2, 7, 19, 7, KIND_METHOD, 0},
    {2, 9, 32, 9, KIND_NO_YES, 0},    {2, 10, 32, 10, KIND_NO_YES, 0},
    {2, 11, 32, 11, KIND_NO_YES, 0},  {2, 12, 32, 12, KIND_NO_YES, 0},
    {2, 13, 32, 13, KIND_NO_YES, 0},  {2, 15, 20, 15, KIND_DATE_RANGE, 0},
    {2, 16, 14, 16, KIND_DATE, 0},    {2, 20, 15, 20, KIND_SORT, 0},
    {42, 4, 48, 4, KIND_BAUD, 0},     {42, 6, 65, 6, KIND_PORT, 0},
    {42, 11, 60, 11, KIND_NO_YES, 0}, {42, 13, 60, 13, KIND_COLOUR, 0},
    {42, 16, 60, 16, KIND_COLOUR, 0}, {42, 19, 60, 19, KIND_BACKGROUND, 0},
};

const char* const optionLabels[OPTION_FIELD_COUNT] = {
    "Creator:",
    "Transfer Method:",
    "Convert International Chars:",
    "Convert CR/LF:",
    "Convert Files to ASCII:",
    "Copy Newer Files Only:",
    "Confirm before Overwriting:",
    "Copy Date Range:",
    "Copy Date:",
    "Sort By:",
    "Baud:",
    "Communications Port:",
    "Remove Snow:",
    "LoLight Color:",
    "HiLight Color:",
    "BackGnd Color:",
};

namespace {

// A kind shown as one text of equal-width items; setKeys name the keys
// that choose item 0 and item 1 directly (0: none).
struct ChoiceKind {
  const char* text;
  int width;
  int count;
  KeyCode setKeys[2];
};

// By kind; the date (2) and the creator (8) are shown otherwise.
constexpr ChoiceKind CHOICES[] = {
    {"No  Yes ", 4, 2, {'N', 'Y'}},
    {"=  >  <  >= <= <> ", 3, 6, {0, 0}},
    {nullptr, 0, 0, {0, 0}},
    {"Name .Ext Size Date None ", 5, 5, {0, 0}},
    {"57600 38400 19200  9600", 6, 4, {0, 0}},
    {" 1   2  ", 4, 2, {'1', '2'}},
    {"7 6 5 4 3 2 1 0 ", 2, 8, {0, 0}},
    {"0 1 2 3 4 5 6 7 ", 2, 8, {0, 0}},
    {nullptr, 0, CREATOR_COUNT, {0, 0}},
    {"  Text    MacBinary ", 10, 2, {'T', 'M'}},
};
constexpr int COLOUR_COUNT = 8;

uint8_t lo() { return static_cast<uint8_t>(settings.loLightAttr); }

// The item a value shows: the LoLight and HiLight texts run from 7 down.
int itemOf(const OptionField& field) {
  return field.kind == KIND_COLOUR ? COLOUR_COUNT - 1 - field.value : field.value;
}

void drawChoice(const OptionField& field) {
  const ChoiceKind& choice = CHOICES[field.kind];
  gotoRowCol(field.valueRow, field.valueColumn);
  setAttr(lo());
  putString(choice.text);
  int item = itemOf(field);
  if (item < 0 || item >= choice.count) return;
  gotoRowCol(field.valueRow, field.valueColumn + item * choice.width);
  setAttr(CHOSEN_ATTR);
  for (int i = 0; i < choice.width - 1; ++i)
    putChar(static_cast<uint8_t>(choice.text[item * choice.width + i]));
}

// Items 0-2 on the value's row, items 3-5 from row 5, column 3.
void drawCreators(const OptionField& field) {
  for (int i = 0; i < CREATOR_COUNT; ++i) {
    if (i == 0) gotoRowCol(field.valueRow, field.valueColumn);
    if (i == 3) gotoRowCol(field.valueRow + 1, 3);
    setAttr(i == field.value ? CHOSEN_ATTR : lo());
    putString(creatorTable[i].label);
  }
}

// One step in the direction (+1 or -1), wrapping within 0-7, passing over
// the colours a and b.
uint16_t stepColour(uint16_t colour, int direction, int a, int b) {
  int c = colour;
  do {
    c = (c + direction + COLOUR_COUNT) % COLOUR_COUNT;
  } while (c == a || c == b);
  return static_cast<uint16_t>(c);
}

void editColour(OptionField& field, KeyCode key, int a, int b, int leftStep) {
  if (key >= '0' && key < '0' + COLOUR_COUNT) {
    int c = key - '0';
    if (c != a && c != b) field.value = static_cast<uint16_t>(c);
  } else if (key == KEY_LEFT) {
    field.value = stepColour(field.value, leftStep, a, b);
  } else if (key == KEY_RIGHT) {
    field.value = stepColour(field.value, -leftStep, a, b);
  }
}

void editChoice(OptionField& field, KeyCode key) {
  const ChoiceKind& choice = CHOICES[field.kind];
  int count = choice.count;
  int v = field.value < count ? field.value : count - 1;
  if (key == KEY_LEFT) {
    v = (v + count - 1) % count;
  } else if (key == KEY_RIGHT) {
    v = (v + 1) % count;
  } else if (key != 0 && key == choice.setKeys[0]) {
    v = 0;
  } else if (key != 0 && key == choice.setKeys[1]) {
    v = 1;
  } else {
    return;
  }
  field.value = static_cast<uint16_t>(v);
}

}  // namespace

void drawOptionField(int index, uint8_t labelAttr) {
  const OptionField& field = optionFields[index];
  gotoRowCol(field.labelRow, field.labelColumn);
  setAttr(labelAttr);
  putString(optionLabels[index]);
  if (field.kind == KIND_DATE) {
    gotoRowCol(field.valueRow, field.valueColumn);
    setAttr(lo());
    putString(copyDateText);
  } else if (field.kind == KIND_CREATOR) {
    drawCreators(field);
  } else {
    drawChoice(field);
  }
  setAttr(lo());
}

void editOptionField(int index, KeyCode key) {
  OptionField& field = optionFields[index];
  int background = optionFields[FIELD_BACKGROUND].value;
  switch (field.kind) {
    case KIND_DATE: return;
    case KIND_COLOUR:
      // Left moves the highlight left in the descending text: one up.
      editColour(field, key, background, background, +1);
      return;
    case KIND_BACKGROUND:
      editColour(field, key, optionFields[FIELD_LOLIGHT].value, optionFields[FIELD_HILIGHT].value,
                 -1);
      return;
    default: editChoice(field, key);
  }
}
