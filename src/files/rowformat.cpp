// Formats the rows of the two panes. Everything here writes fixed-width
// fields into caller buffers; drawing is in panes.cpp.
#include "files/rowformat.h"

#include <cstring>

namespace {

constexpr int NAME_COLUMNS = 12;
constexpr int SIZE_COLUMNS = 8;
constexpr uint32_t SIZE_LIMIT = 100000000;  // first size that needs 9 digits

void putTwoDigits(char *out, unsigned value) {
  // The remainder drops any hundreds, so the field is two digits wide for every value.
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// value right-aligned in width columns, blanks in front.
void putRight(char *out, int width, uint32_t value) {
  std::memset(out, ' ', width);
  int i = width;
  // The body runs once even for 0, which therefore shows as "0" and not as an empty field.
  do {
    out[--i] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && i > 0);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void putField(char *out, const char *text, int length) {
  // Writes exactly 12 columns and no NUL; the callers add it.
  std::memset(out, ' ', NAME_COLUMNS);
  std::memcpy(out, text, length < NAME_COLUMNS ? length : NAME_COLUMNS);
}

void putDateTime(char *row, uint16_t date, uint16_t time) {
  char text[9];
  // Column 21 may hold the NUL that formatSize left behind its field; the blank replaces it so the
  // row reads on to the date.
  row[21] = ' ';
  formatDate(date, text);
  std::memcpy(row + 22, text, 8);
  row[30] = ' ';
  formatTime(time, text);
  std::memcpy(row + 31, text, 6);
  row[ROW_WIDTH] = '\0';
}

}  // namespace

void formatDate(uint16_t date, char *out) {
  putTwoDigits(out, (date >> 5) & 0x0F);
  out[2] = '-';
  putTwoDigits(out + 3, date & 0x1F);
  out[5] = '-';
  // The top seven bits count years from 1980; a count of 20 gives 100, shown as "00" for 2000.
  putTwoDigits(out + 6, ((date >> 9) + 80) % 100);
  out[8] = '\0';
}

void formatTime(uint16_t time, char *out) {
  unsigned hour = time >> 11;
  unsigned minute = (time >> 5) & 0x3F;
  // The suffix must be chosen before the hour is folded to 12-hour form. For 13:05 the hour 13
  // selects "p" and then becomes 1, giving " 1:05p".
  char suffix = hour < 12 ? 'a' : 'p';
  if (hour == 0) hour = 12;
  if (hour > 12) hour -= 12;
  putTwoDigits(out, hour);
  if (out[0] == '0') out[0] = ' ';
  out[2] = ':';
  putTwoDigits(out + 3, minute);
  out[5] = suffix;
  out[6] = '\0';
}

void formatSize(uint32_t size, char *out) {
  if (size < SIZE_LIMIT) {
    putRight(out, SIZE_COLUMNS, size);
  } else {
    // Rounds up to whole kilobytes: 100000000 bytes show as 97657K. The sum is 64 bits wide
    // because adding 1023 could overflow 32; the largest size gives 4194304, which just fills the
    // seven columns before the "K".
    putRight(out, SIZE_COLUMNS - 1, static_cast<uint32_t>((uint64_t{size} + 1023) / 1024));
    out[SIZE_COLUMNS - 1] = 'K';
  }
  out[SIZE_COLUMNS] = '\0';
}

void formatPcName(const PcEntry *entry, char *out) {
  const char *name = entry->name;
  // The length is bounded by the field, so a name that fills it without a NUL is not read past its
  // end.
  int length = static_cast<int>(strnlen(name, sizeof entry->name));
  if (entry->attr == ATTR_DIRECTORY) {
    // Splitting at the first dot would tear ".." apart, so directories skip the column form.
    putField(out, name, length);
  } else {
    std::memset(out, ' ', NAME_COLUMNS);
    int i = 0;
    for (int column = 0; i < length && name[i] != '.'; i++) {
      if (column < 8) out[column++] = upper(name[i]);
    }
    if (i < length) {  // name[i] is the first "."
      out[8] = '.';
      // The increment in the condition steps over the dot before the first extension character is
      // copied.
      for (int column = 9; ++i < length && column < NAME_COLUMNS;) out[column++] = upper(name[i]);
    }
  }
  out[NAME_COLUMNS] = '\0';
}

int macShownLength(const char *name) {
  int length = static_cast<int>(std::strlen(name));
  // The minimum of 3 protects "::"; "Disk:" has length 5 and shows 4 characters.
  if (length >= 3 && name[length - 1] == ':') length--;
  return length;
}

void formatMacName(const char *name, char *out) {
  putField(out, name, macShownLength(name));
  out[NAME_COLUMNS] = '\0';
}

void formatPcRow(const PcEntry *entry, char *out) {
  // The fields are filled from left to right because formatPcName ends with a NUL in column 13,
  // which the size or "<DIR>" text must then overwrite.
  out[0] = entry->tagged ? TAG_MARK : ' ';
  formatPcName(entry, out + 1);
  if (entry->attr == ATTR_DIRECTORY) {
    std::memcpy(out + 13, "   <DIR>", SIZE_COLUMNS);
  } else {
    formatSize(entry->size, out + 13);
  }
  putDateTime(out, entry->date, entry->time);
}

void formatMacRow(const MacEntry *entry, char *out) {
  out[0] = entry->tagged ? TAG_MARK : ' ';
  formatMacName(entry->name, out + 1);
  if (entry->kind == KIND_FOLDER) {
    std::memcpy(out + 13, " <FOLDR>", SIZE_COLUMNS);
  } else if (entry->kind == KIND_VOLUME) {
    std::memcpy(out + 13, "   <VOL>", SIZE_COLUMNS);
  } else {
    formatSize(entry->size, out + 13);
  }
  putDateTime(out, entry->date, entry->time);
}
