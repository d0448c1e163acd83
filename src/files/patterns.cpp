#include "files/patterns.h"

#include <cstring>

#include "core/state.h"
#include "files/names.h"

namespace {

constexpr int NAME_POSITIONS = 8;
constexpr int DOT_POSITION = 8;
constexpr int EXTENSION_START = 9;

// From the first "*" in positions first..end-1 on, every position is "?".
void widenStar(char* pattern, int first, int end) {
  int i = first;
  while (i < end && pattern[i] != '*') ++i;
  for (; i < end; ++i) pattern[i] = '?';
}

}  // namespace

void preparePattern(char* pattern, int pane) {
  if (pane == PC_PANE) {
    normalizeDosName(pattern);
    widenStar(pattern, 0, NAME_POSITIONS);
    widenStar(pattern, EXTENSION_START, DOS_FORM_LENGTH);
    return;
  }
  pattern[MAC_PATTERN_LENGTH] = '\0';
  char* star = std::strchr(pattern, '*');
  if (star == nullptr) return;
  std::memset(star, '?', static_cast<size_t>(pattern + MAC_PATTERN_LENGTH - star));
}

int matchPattern(const char* name, const char* pattern) {
  char form[PATTERN_LENGTH + 1];
  int pc = activePane == PC_PANE;
  if (pc) {
    std::strncpy(form, name, PATTERN_LENGTH);
    form[PATTERN_LENGTH] = '\0';
    normalizeDosName(form);
    name = form;
  }
  for (int i = 0;; ++i) {
    if (name[i] == '\0') return 1;
    if (pattern[i] == '\0') return 0;
    if (name[i] == '?' || pattern[i] == '?' || name[i] == pattern[i]) continue;
    // A PC name without an extension is one with an empty extension, so the
    // dot of "*.*" or "README.*" does not shut it out.
    if (!(pc && i == DOT_POSITION && pattern[i] == '.' && name[i] == ' ')) return 0;
  }
}
