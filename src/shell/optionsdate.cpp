// The Copy Date field of the Options menu: typed digit by digit into the
// "mm/dd/yy" template, checked when the eighth digit arrives.
#include "core/settings.h"
#include "files/commandkey.h"
#include "platform/timing.h"
#include "screen/textscreen.h"
#include "shell/options.h"

namespace {

constexpr const char* TEMPLATE = "mm/dd/yy";
constexpr int LAST_POSITION = 7;

int isDigit(KeyCode key) { return key >= '0' && key <= '9'; }

int twoDigits(int at) { return (copyDateText[at] - '0') * 10 + (copyDateText[at + 1] - '0'); }

void showDate(uint8_t attr) {
  const OptionField& field = optionFields[FIELD_COPY_DATE];
  gotoRowCol(field.valueRow, field.valueColumn);
  setAttr(attr);
  putString(copyDateText);
}

KeyCode leaveDate(KeyCode key) {
  showDate(static_cast<uint8_t>(settings.loLightAttr));
  hideCursor();
  return key;
}

// Two-digit years: 80-99 are 1980-1999, 00-79 2000-2079 (the packed date
// counts from 1980). Every year of that span divisible by 4 is a leap year.
int daysInMonth(int month, int year) {
  if (month == 2) return year % 4 == 0 ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// The eight characters typed: the packed date, or 0 when it is impossible.
uint16_t typedDate() {
  int month = twoDigits(0);
  int day = twoDigits(3);
  int yy = twoDigits(6);
  int year = yy >= 80 ? 1900 + yy : 2000 + yy;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(month, year)) return 0;
  return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
}

void typeDigit(KeyCode key, uint16_t* position) {
  int at = *position;
  if (at == 0) {
    settings.copyDate = 0;
    formatCopyDate();
  }
  copyDateText[at] = static_cast<char>(key);
  if (at < LAST_POSITION) {
    ++at;
    if (copyDateText[at] == '/') ++at;
  } else {
    settings.copyDate = typedDate();
    if (settings.copyDate == 0) beep();
    formatCopyDate();
    at = 0;
  }
  *position = static_cast<uint16_t>(at);
}

}  // namespace

KeyCode editCopyDate() {
  OptionField& field = optionFields[FIELD_COPY_DATE];
  if (field.value > LAST_POSITION) field.value = 0;
  for (;;) {
    showDate(CHOSEN_ATTR);
    setCursor(field.valueRow, field.valueColumn + field.value);
    showCursor();
    KeyCode key = getCommandKey(0);
    if (key == KEY_UP || key == KEY_DOWN) {
      formatCopyDate();  // unfinished typing is dropped
      field.value = 0;
      return leaveDate(key);
    }
    if (field.value == 0 && !isDigit(key) && key != KEY_LEFT && key != KEY_RIGHT)
      return leaveDate(key);
    if (isDigit(key)) {
      typeDigit(key, &field.value);
    } else if (key == KEY_LEFT && field.value > 0) {
      int at = field.value - 1;
      if (copyDateText[at] == '/') --at;
      copyDateText[at] = TEMPLATE[at];
      field.value = static_cast<uint16_t>(at);
    }
  }
}
