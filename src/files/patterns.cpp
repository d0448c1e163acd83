#include "files/patterns.h"

#include <cstring>

#include "files/names.h"

namespace {

constexpr int NAME_POSITIONS = 8;
constexpr int DOT_POSITION = 8;
constexpr int EXTENSION_START = 9;
constexpr int NO_DOT_POSITION = -1;

// From the first "*" in positions first..end-1 on, every position is "?".
void widenStar(char* pattern, int first, int end) {
  int i = first;
  while (i < end && pattern[i] != '*') ++i;
  for (; i < end; ++i) pattern[i] = '?';
}

// Walks name and pattern together. At dotPosition (NO_DOT_POSITION: none)
// a "." of the pattern also matches a blank of the name.
int walkPattern(const char* name, const char* pattern, int dotPosition) {
  for (int i = 0;; ++i) {
    if (name[i] == '\0') return 1;
    if (pattern[i] == '\0') return 0;
    if (name[i] == '?' || pattern[i] == '?' || name[i] == pattern[i]) continue;
    if (!(i == dotPosition && pattern[i] == '.' && name[i] == ' ')) return 0;
  }
}

}  // namespace

void preparePcPattern(char* pattern) {
  normalizeDosName(pattern);
  widenStar(pattern, 0, NAME_POSITIONS);
  widenStar(pattern, EXTENSION_START, DOS_FORM_LENGTH);
}

void prepareMacPattern(char* pattern) {
  pattern[MAC_PATTERN_LENGTH] = '\0';
  char* star = std::strchr(pattern, '*');
  if (star == nullptr) return;
  std::memset(star, '?', static_cast<size_t>(pattern + MAC_PATTERN_LENGTH - star));
}

int matchPcPattern(const char* name, const char* pattern) {
  char form[PATTERN_LENGTH + 1];
  std::strncpy(form, name, PATTERN_LENGTH);
  form[PATTERN_LENGTH] = '\0';
  normalizeDosName(form);
  // A PC name without an extension is one with an empty extension, so the
  // dot of "*.*" or "README.*" does not shut it out.
  return walkPattern(form, pattern, DOT_POSITION);
}

int matchMacPattern(const char* name, const char* pattern) {
  return walkPattern(name, pattern, NO_DOT_POSITION);
}
