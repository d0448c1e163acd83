/*
 * Forces names into the DOS 8.3 shape by way of a fixed-width scratch form. toTargetName picks the
 * part to convert; makeDosName has normalizeDosName lay it out in columns, then replaces illegal
 * characters and closes the gaps. The result overwrites the caller's buffer.
 */
#include "files/names.h"

#include <cstring>

const char legalNameChars[] = " .!@#$%^&(){}'`-_";
static_assert(sizeof legalNameChars - 1 == 17);

namespace {

constexpr int NAME_POSITIONS = 8;
constexpr int DOT_POSITION = 8;
constexpr int EXTENSION_POSITIONS = 3;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

int legal(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return 1;
  // strchr also finds the terminating NUL, so NUL has to be ruled out first.
  return c != '\0' && std::strchr(legalNameChars, c) != nullptr;
}

}  // namespace

void normalizeDosName(char* name) {
  char form[DOS_FORM_LENGTH + 1];
  std::memset(form, ' ', DOS_FORM_LENGTH);
  form[DOS_FORM_LENGTH] = '\0';
  const char* p = name;
  for (int i = 0; *p && *p != '.'; ++p) {
    // Surplus characters are skipped, not a reason to stop: the scan must still reach the dot.
    if (i < NAME_POSITIONS) form[i++] = upper(*p);
  }
  if (*p == '.') {
    form[DOT_POSITION] = '.';
    for (int i = 0; *++p;) {
      if (*p != '.' && i < EXTENSION_POSITIONS) form[DOT_POSITION + 1 + i++] = upper(*p);
    }
  }
  std::memcpy(name, form, DOS_FORM_LENGTH + 1);
}

void makeDosName(char* name) {
  normalizeDosName(name);
  int length = 0;
  for (int i = 0; i < DOS_FORM_LENGTH; ++i) {
    char c = legal(name[i]) ? name[i] : '-';
    // length never passes i, so packing cannot overwrite a position not yet read.
    if (c != ' ') name[length++] = c;
  }
  name[length] = '\0';
}

void toTargetName(char* name, int toPc) {
  if (!toPc) return;
  makeDosName(name[0] != '\0' && name[1] == ':' ? name + 2 : name);
}
