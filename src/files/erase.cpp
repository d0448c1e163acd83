/*
 * Erases the entry under the bar, or each tagged entry in turn, through the active pane's side
 * record. groupErase moves barIndex onto a tagged entry and calls eraseEntry, which works on
 * whatever the bar is on. The two share resultCode, which tells an Esc from a failure the group
 * can pass over.
 */
#include "files/erase.h"

#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "files/lists.h"
#include "files/log.h"
#include "files/paneside.h"
#include "files/underbar.h"
#include "link/requests.h"
#include "platform/timing.h"
#include "screen/commandbar.h"
#include "screen/prompts.h"

namespace {

constexpr int QUESTION_BYTES = 128;

int askToErase(const char* name, int isFolder) {
  char question[QUESTION_BYTES];
  std::snprintf(question, sizeof question, "Ok to %s %s%s?", primaryEraseWord,
                isFolder ? paneSide(activePane)->folderWord() : "", name);
  return askYesNo(question);
}

void announceErasing(const char* name) {
  char line[QUESTION_BYTES];
  std::snprintf(line, sizeof line, "Erasing %s...", name);
  showPrompt(line);
}

// The closing line of a group Erase over a pane that could not list every
// entry, until a key is pressed.
void showLeftOut(int32_t leftOut) {
  // leftOutText fills at most 79 characters; the 18 appended below and the final zero make 98,
  // within the 112 here.
  char line[LEFT_OUT_TEXT_BYTES + 32];
  leftOutText(leftOut, line, LEFT_OUT_TEXT_BYTES);
  std::strcat(line, ". Press any key...");
  beep();
  showPrompt(line);
  getPromptKey();
}

}  // namespace

int eraseEntry(int group) {
  resultCode = RESULT_OK;
  if (!entryUnderBar()) return 0;
  char name[MAC_NAME_BYTES];
  std::snprintf(name, sizeof name, "%s", underBarName());
  int isFolder = underBarIsFolder();
  if (group) {
    announceErasing(name);
  } else if (!askToErase(name, isFolder)) {
    return 0;
  }
  int erased = paneSide(activePane)->eraseItem(name, isFolder);
  // An Esc comes back as the copy code; groupErase stops only on the erase one.
  if (resultCode == ERR_COPY_ABORTED) resultCode = ERR_ERASE_ABORTED;
  if (erased && resultCode == RESULT_OK) return 1;
  showError("", 1);
  return 0;
}

void groupErase() {
  if (!askYesNo("Ok to erase tagged files?")) return;
  int16_t savedBar = barIndex;
  int pane = activePane;
  const PaneSide* side = paneSide(pane);
  // Read before reloadPane, since relisting resets this count.
  int32_t leftOut = paneLeftOut[pane];
  for (int i = 0; i < paneCount[pane]; ++i) {
    uint16_t* tagged = side->entryTag(i);
    if (!*tagged) continue;
    barIndex = static_cast<int16_t>(i);
    side->takeEntry(i);
    if (eraseEntry(1)) {
      *tagged = 0;
    } else if (resultCode == ERR_ERASE_ABORTED) {
      break;
    }
  }
  // Reloading only after the loop keeps each index i on the same entry while erasing.
  reloadPane(pane);
  barIndex = savedBar;
  if (leftOut > 0) showLeftOut(leftOut);
}
