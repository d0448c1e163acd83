/*
 * Refuses folders, then asks for a new name and passes it through the active side's targetName and
 * renameItem.
 */
#include "files/rename.h"

#include <cstdio>

#include "core/state.h"
#include "files/paneside.h"
#include "files/underbar.h"
#include "link/requests.h"
#include "screen/prompts.h"

namespace {

constexpr int PROMPT_BYTES = 128;

}  // namespace

int renameCommand() {
  // The PC's renameItem sets this only on failure, so an old code would outlast success.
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
  const PaneSide* side = paneSide(activePane);
  char newName[RENAME_FIELD_MAX + 1];
  if (!editLineEmpty(newName, side->renameField) || newName[0] == 0) return 1;
  // Must come first: the PC's renameItem stores the name it gets.
  side->targetName(newName);
  return side->renameItem(oldName, newName);
}
