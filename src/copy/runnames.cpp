#include "copy/runnames.h"

#include <cstdio>
#include <cstring>

#include "core/entries.h"
#include "platform/dosfs.h"

namespace {

constexpr int ALIAS_BASE = 6;        // base characters kept before "~N"
constexpr int NAME_POSITIONS = 8;    // base characters of a DOS name
constexpr long LAST_NUMBER = 99999;  // "X~99999": one base character left

// A run writes at most one file per entry of its pane.
char written[MAX_ENTRIES][RUN_NAME_BYTES];
int writtenCount = 0;
int runActive = 0;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

int sameName(const char* a, const char* b) {
  for (; *a != '\0' && upper(*a) == upper(*b); ++a, ++b) {
  }
  return upper(*a) == upper(*b);
}

int writtenByRun(const char* name) {
  for (int i = 0; i < writtenCount; ++i) {
    if (sameName(written[i], name)) return 1;
  }
  return 0;
}

int namesSomethingOnPc(const char* name) {
  uint8_t attr = 0;
  return dosGetAttributes(name, &attr);
}

// BASE~N.EXT from the name's base and extension, cut so the base part and
// "~N" keep to eight positions.
void aliasOf(const char* base, int baseLength, const char* extension, long number, char* out) {
  char digits[8];
  int digitCount = std::snprintf(digits, sizeof digits, "%ld", number);
  int keep = NAME_POSITIONS - 1 - digitCount;
  if (keep > ALIAS_BASE) keep = ALIAS_BASE;
  if (keep > baseLength) keep = baseLength;
  std::snprintf(out, RUN_NAME_BYTES, "%.*s~%s%s", keep, base, digits, extension);
}

}  // namespace

void beginRunNames() {
  writtenCount = 0;
  runActive = 1;
}

void endRunNames() {
  writtenCount = 0;
  runActive = 0;
}

int makeRunNameUnique(char* name) {
  if (!runActive || !writtenByRun(name)) return 1;
  const char* dot = std::strchr(name, '.');
  int baseLength =
      dot != nullptr ? static_cast<int>(dot - name) : static_cast<int>(std::strlen(name));
  char extension[RUN_NAME_BYTES] = "";
  if (dot != nullptr) std::snprintf(extension, sizeof extension, "%s", dot);
  char candidate[RUN_NAME_BYTES];
  for (long number = 1; number <= LAST_NUMBER; ++number) {
    aliasOf(name, baseLength, extension, number, candidate);
    if (writtenByRun(candidate) || namesSomethingOnPc(candidate)) continue;
    std::memcpy(name, candidate, RUN_NAME_BYTES);
    return 1;
  }
  return 0;
}

void noteRunName(const char* name) {
  if (!runActive || writtenCount >= MAX_ENTRIES || writtenByRun(name)) return;
  std::snprintf(written[writtenCount++], RUN_NAME_BYTES, "%s", name);
}
