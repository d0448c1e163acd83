#include "files/rename.h"

#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "files/lists.h"
#include "files/names.h"
#include "files/sorting.h"
#include "files/underbar.h"
#include "link/requests.h"
#include "platform/dosfs.h"
#include "screen/prompts.h"

namespace {

// A long name can be typed whole and the DOS name rule cuts it to 8.3
// (verylongname.text gives VERYLONG.TEX); 54 characters is what the message
// line holds after the longest PC prompt.
constexpr int PC_NAME_FIELD = 54;
constexpr int MAC_NAME_FIELD = 64;
constexpr int PROMPT_BYTES = 128;

int renamePc(const char* oldName, const char* newName) {
  if (!dosRename(oldName, newName)) {
    resultCode = ERR_RENAME;
    return 0;
  }
  // A drive prefix names the drive, not the file: the entry keeps the name.
  const char* bare = newName[0] != 0 && newName[1] == ':' ? newName + 2 : newName;
  PcEntry* entry = &pcEntries[barIndex];
  // A DOS name made by the name rules fits the entry; cut what would not.
  size_t length = std::strlen(bare);
  if (length >= sizeof entry->name) length = sizeof entry->name - 1;
  std::memcpy(entry->name, bare, length);
  entry->name[length] = '\0';
  resortPanes();
  return 1;
}

int renameMac(const char* oldName, const char* newName) {
  if (!renameMacItem(oldName, newName)) return 0;
  int16_t top = paneTop[MAC_PANE];
  int16_t bar = barIndex;
  listMacFolder();
  paneTop[MAC_PANE] = top;
  barIndex = bar;
  resortPanes();
  return 1;
}

}  // namespace

int renameCommand() {
  resultCode = RESULT_OK;
  if (!entryUnderBar()) return 1;
  if (underBarIsFolder()) {
    resultCode = ERR_RENAME_DIRECTORY;
    return 0;
  }
  char oldName[MAC_NAME_BYTES];
  std::snprintf(oldName, sizeof oldName, "%s", underBarName());
  char prompt[PROMPT_BYTES];
  std::snprintf(prompt, sizeof prompt, "Rename  %s  to ", oldName);
  showPrompt(prompt);
  int pc = activePane == PC_PANE;
  char newName[MAC_NAME_FIELD + 1];
  if (!editLineEmpty(newName, pc ? PC_NAME_FIELD : MAC_NAME_FIELD) || newName[0] == 0) return 1;
  toTargetName(newName, pc);
  return pc ? renamePc(oldName, newName) : renameMac(oldName, newName);
}
