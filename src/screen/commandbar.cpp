/*
 * Keeps a command cursor on a bar of words and paints that bar on the bottom row. The cursor is
 * held as a letter in the shared commandLetter: stepping looks up its word and stores the
 * neighbour's first letter, and drawing highlights the word that carries it. First letters must
 * therefore differ within a bar, and a step shows on screen at the next drawCommandBar.
 */
#include "screen/commandbar.h"

#include "core/settings.h"
#include "core/state.h"
#include "screen/textscreen.h"

namespace {
constexpr uint8_t SELECTED_WORD_ATTR = 0x70;

int wordCount(CommandBar bar) {
  int count = 0;
  while (bar[count][0] != 0) ++count;
  return count;
}

int wordOfLetter(CommandBar bar, uint8_t letter) {
  for (int i = 0; bar[i][0] != 0; ++i) {
    if (static_cast<uint8_t>(bar[i][0]) == letter) return i;
  }
  return -1;
}

}  // namespace

char primaryEraseWord[6] = "Erase";
const char* primaryBar[13] = {"Help",     "Log",   "Tree",    "Copy", "X-late",
                              "Wildcopy", "Group", "Options", "View", primaryEraseWord,
                              "Rename",   "Quit",  ""};
const char* const groupBar[12] = {"Help",      "Copy",    "X-late", "Erase", "Tag/untag", "Wildtag",
                                  "Unwildtag", "Reverse", "All",    "None",  "Quit",      ""};

// The range test comes before the narrowing cast: a key of 0148h would otherwise shrink to 48h and
// pass for 'H'. The match is case-sensitive.
int isCommandLetter(CommandBar bar, uint16_t key) {
  return key < 256 && wordOfLetter(bar, static_cast<uint8_t>(key)) >= 0;
}

void stepCommandCursor(CommandBar bar, int forward) {
  int count = wordCount(bar);
  if (count == 0) return;
  int at = wordOfLetter(bar, commandLetter);
  int next;
  if (at < 0) {
    next = forward ? 0 : count - 1;
  } else if (forward) {
    next = at + 1 < count ? at + 1 : 0;
  } else {
    next = at > 0 ? at - 1 : count - 1;
  }
  commandLetter = static_cast<uint8_t>(bar[next][0]);
}

// A full bar must fit 80 columns: groupBar takes 6 for the prefix and 73 for words and blanks, 79
// in all.
void drawCommandBar(CommandBar bar) {
  if (commandLetter == 0) commandLetter = static_cast<uint8_t>(bar[0][0]);
  uint8_t lo = static_cast<uint8_t>(settings.loLightAttr);
  uint8_t hi = static_cast<uint8_t>(settings.hiLightAttr);
  gotoRowCol(24, 0);
  setAttr(hi);
  putString("CMDS: ");
  for (int i = 0; bar[i][0] != 0; ++i) {
    if (static_cast<uint8_t>(bar[i][0]) == commandLetter) {
      setAttr(SELECTED_WORD_ATTR);
      putString(bar[i]);
    } else {
      setAttr(hi);
      putChar(static_cast<uint8_t>(bar[i][0]));
      setAttr(lo);
      putString(bar[i] + 1);
    }
    setAttr(lo);
    putChar(' ');
  }
  clearToEol();
}
