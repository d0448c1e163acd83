#include "files/erase.h"

#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "files/lists.h"
#include "files/log.h"
#include "files/underbar.h"
#include "link/requests.h"
#include "platform/dosfs.h"
#include "screen/commandbar.h"
#include "screen/keyinput.h"
#include "screen/prompts.h"
#include "screen/timing.h"

namespace {

// A full Macintosh path: macPath (255) and a name (63).
constexpr int MAC_FULL_PATH_BYTES = PATH_BYTES + MAC_NAME_BYTES;
constexpr int QUESTION_BYTES = 128;

// The word before the name in the question: a directory, a folder inside
// a volume, a volume at volume level, nothing for a file.
const char* kindWord(int isFolder) {
  if (!isFolder) return "";
  if (activePane == PC_PANE) return " subdirectory ";
  return macPath[0] == 0 ? " Volume " : " folder ";
}

int askToErase(const char* name, int isFolder) {
  char question[QUESTION_BYTES];
  std::snprintf(question, sizeof question, "Ok to %s %s%s?", primaryEraseWord, kindWord(isFolder),
                name);
  return askYesNo(question);
}

void announceErasing(const char* name) {
  char line[QUESTION_BYTES];
  std::snprintf(line, sizeof line, "Erasing %s...", name);
  showPrompt(line);
}

int erasePc(const char* name, int isDirectory) {
  if (pollKey() == KEY_ESC) {
    resultCode = ERR_ERASE_ABORTED;
    return 0;
  }
  if (isDirectory) {
    if (!dosRemoveDir(name)) resultCode = ERR_NOT_EMPTY;
  } else if (!dosDelete(name)) {
    resultCode = ERR_READ_ONLY;
  }
  return resultCode == RESULT_OK;
}

// The synthetic entries stand for the volume level and the parent folder;
// as paths below macPath they would name the volume or a folder above the
// pane, so they are never sent.
int isSyntheticEntry(const char* name) {
  return std::strcmp(name, ":") == 0 || std::strcmp(name, "::") == 0;
}

int eraseMac(const char* name, int isFolder) {
  char path[MAC_FULL_PATH_BYTES];
  if (isFolder) {
    if (isSyntheticEntry(name)) {
      resultCode = ERR_NOT_EMPTY;
      return 0;
    }
    if (macPathCut) {  // only part of the folder's path is known
      resultCode = ERR_TOO_LONG;
      return 0;
    }
    std::snprintf(path, sizeof path, "%s%s", macPath, name);
  } else {
    std::snprintf(path, sizeof path, "%s", name);
  }
  if (!queryCurrentFolder() || !selectMacName(path, 0, 0)) return 0;
  if (deleteMacItem()) return 1;
  if (isFolder && resultCode == ERR_READ_ONLY) resultCode = ERR_NOT_EMPTY;
  return 0;
}

// The closing line of a group Erase over a pane that could not list every
// entry, until a key is pressed.
void showLeftOut(int32_t leftOut) {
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
  int erased = activePane == PC_PANE ? erasePc(name, isFolder) : eraseMac(name, isFolder);
  if (resultCode == ERR_COPY_ABORTED) resultCode = ERR_ERASE_ABORTED;
  if (erased && resultCode == RESULT_OK) return 1;
  showError("", 1);
  return 0;
}

void groupErase() {
  if (!askYesNo("Ok to erase tagged files?")) return;
  int16_t savedBar = barIndex;
  int pane = activePane;
  int32_t leftOut = paneLeftOut[pane];
  for (int i = 0; i < paneCount[pane]; ++i) {
    uint16_t* tagged = pane == PC_PANE ? &pcEntries[i].tagged : &macEntries[i].tagged;
    if (!*tagged) continue;
    barIndex = static_cast<int16_t>(i);
    if (pane == PC_PANE) currentPcEntry = &pcEntries[i];
    if (eraseEntry(1)) {
      *tagged = 0;
    } else if (resultCode == ERR_ERASE_ABORTED) {
      break;
    }
  }
  reloadPane(pane);
  barIndex = savedBar;
  if (leftOut > 0) showLeftOut(leftOut);
}
