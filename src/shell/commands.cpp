#include "shell/commands.h"

#include "copy/copyone.h"
#include "copy/copyscreen.h"
#include "copy/groupcopy.h"
#include "core/state.h"
#include "files/erase.h"
#include "files/log.h"
#include "files/panes.h"
#include "files/rename.h"
#include "files/tagging.h"
#include "files/tree.h"
#include "files/view.h"
#include "link/requests.h"
#include "screen/commandbar.h"
#include "screen/mainscreen.h"
#include "screen/prompts.h"
#include "shell/helpcommands.h"
#include "shell/options.h"
#include "translate/xlate.h"

int groupMode = 0;
int quitConfirmed = 0;

namespace {

enum Condition {
  ALWAYS,        // no condition
  PC_OR_LINKED,  // the PC pane is active or the partner is linked
  LINKED,        // the partner is linked
  PC_ACTIVE,     // the PC pane is active
  // The commands that act on the Macintosh pane's files or folder also
  // need the pane to show the partner's current folder (macPaneIsCurrent):
  LINKED_CURRENT,        // linked and current (a copy either way)
  PC_OR_LINKED_CURRENT,  // the PC pane active, or linked and current
  CURRENT_IF_LINKED,     // the PC pane active, not linked, or current
};

// The steps the loop takes after a command, in this order. The outcome
// steps look at resultCode: the command reached an operation when it is 0
// or more.
enum After : unsigned {
  NOTHING = 0,
  REPORT_IN_TELETYPE = 1u << 0,  // resultCode > 0: showError, not waiting
  COPY_SUMMARY = 1u << 1,        // resultCode >= 0: the summary of this one file
  RELOAD_TARGET = 1u << 2,       // resultCode >= 0: reloadPane of the other pane
  RESTORE_BAR = 1u << 3,         // barIndex = paneSavedBar of the active pane
  DRAW_ACTIVE_PANE = 1u << 4,    // drawPane of the active pane
  BAR_TO_TOP = 1u << 5,          // barIndex = the first entry shown
  DRAW_GROUP_BAR = 1u << 6,      // drawCommandBar with groupBar
};

// A key of a command table: what runs when the condition holds, what the
// loop does then (after), and what it does in every case (always).
struct CommandKey {
  KeyCode key;
  Condition when;
  void (*run)();
  unsigned after;
  unsigned always;
};

// The Macintosh pane is current; when it is not, the pane has been read
// again and the message says why the command did nothing.
int paneCurrent() {
  if (macPaneIsCurrent()) return 1;
  showError("", 1);
  return 0;
}

int conditionHolds(Condition when) {
  switch (when) {
    case ALWAYS: return 1;
    case PC_OR_LINKED: return activePane == PC_PANE || linkUp != 0;
    case LINKED: return linkUp != 0;
    case PC_ACTIVE: return activePane == PC_PANE;
    case LINKED_CURRENT: return linkUp != 0 && paneCurrent();
    case PC_OR_LINKED_CURRENT: return activePane == PC_PANE || (linkUp != 0 && paneCurrent());
    case CURRENT_IF_LINKED: return activePane == PC_PANE || linkUp == 0 || paneCurrent();
  }
  return 0;
}

void afterCommand(unsigned steps) {
  int reached = resultCode >= 0;
  if ((steps & REPORT_IN_TELETYPE) && resultCode > 0) showError("", 0);
  if ((steps & COPY_SUMMARY) && reached) {
    CopyCounts counts = {};
    countCopyOutcome(&counts, resultCode);
    copySummary(&counts);
  }
  if ((steps & RELOAD_TARGET) && reached) reloadPane(activePane == PC_PANE ? MAC_PANE : PC_PANE);
  if (steps & RESTORE_BAR) barIndex = paneSavedBar[activePane];
  if (steps & DRAW_ACTIVE_PANE) drawPane(activePane);
  if (steps & BAR_TO_TOP) barIndex = paneTop[activePane];
  if (steps & DRAW_GROUP_BAR) drawCommandBar(groupBar);
}

// --- The routines of the rows -------------------------------------------

void stepPrimaryForward() {
  stepCommandCursor(primaryBar, 1);
  drawCommandBar(primaryBar);
}
void stepPrimaryBackward() {
  stepCommandCursor(primaryBar, 0);
  drawCommandBar(primaryBar);
}
void stepGroupForward() {
  stepCommandCursor(groupBar, 1);
  drawCommandBar(groupBar);
}
void stepGroupBackward() {
  stepCommandCursor(groupBar, 0);
  drawCommandBar(groupBar);
}

void copyCommand() { copyOneFile(0); }

void viewKey() {
  if (!viewCommand()) showError("", 1);
}

void eraseKey() {
  eraseEntry(0);
  reloadPane(activePane);
}

void renameKey() {
  if (renameCommand()) {
    drawPane(activePane);
  } else {
    showError("", 1);
  }
}

void enterGroupMode() {
  groupMode = 1;
  showPrompt("");
  commandLetter = 'H';
  drawCommandBar(groupBar);
}

void leaveGroupMode() {
  groupMode = 0;
  drawCommandBar(primaryBar);
}

void wildTagCommand() { wildTag(1); }
void unwildTagCommand() { wildTag(0); }
// T: the tree of the active pane (at Macintosh volume level, of the volume
// under the bar), then the main screen again with the active pane reloaded
// where the tree left it.
void treeKey() {
  commandLetter = 'H';
  if (activePane == MAC_PANE && macPath[0] == '\0' && barIndex < paneCount[MAC_PANE]) {
    changeMacFolder(macEntries[barIndex].name);
  }
  treeCommand();
  drawMainFrame();
  drawStatusLines();
  drawPane(activePane == PC_PANE ? MAC_PANE : PC_PANE);
  if (activePane == PC_PANE) {
    char here[1] = "";
    logPcDirectory(here);
  } else {
    logMacFolder("");
  }
  commandLetter = 'H';
}

void translateCommand() {
  translateFile(0);
  if (resultCode >= 0) showTranslatedCount(resultCode == 0);
}

void askQuit() {
  if (askYesNo("Ok to quit?")) quitConfirmed = 1;
}

// The primary commands, in the order of the command bar. Commands whose
// routines are not part of the program leave their keys without effect.
const CommandKey PRIMARY_KEYS[] = {
    {KEY_SPACE, ALWAYS, stepPrimaryForward, NOTHING, NOTHING},
    {KEY_BACKSPACE, ALWAYS, stepPrimaryBackward, NOTHING, NOTHING},
    {KEY_F1, ALWAYS, primaryHelpCommand, NOTHING, NOTHING},
    {'H', ALWAYS, primaryHelpCommand, NOTHING, NOTHING},
    {'L', PC_OR_LINKED, logCommand, NOTHING, NOTHING},
    {'T', PC_OR_LINKED, treeKey, NOTHING, NOTHING},
    {'C', LINKED_CURRENT, copyCommand, REPORT_IN_TELETYPE | COPY_SUMMARY | RELOAD_TARGET,
     RESTORE_BAR},
    {'X', PC_ACTIVE, translateCommand, NOTHING, RESTORE_BAR},
    {'W', LINKED_CURRENT, wildCopy, NOTHING, RESTORE_BAR},
    {'G', ALWAYS, enterGroupMode, NOTHING, NOTHING},
    {'O', ALWAYS, optionsCommand, NOTHING, NOTHING},
    {'V', PC_OR_LINKED_CURRENT, viewKey, NOTHING, NOTHING},
    {'E', PC_OR_LINKED_CURRENT, eraseKey, NOTHING, NOTHING},
    {'R', PC_OR_LINKED_CURRENT, renameKey, NOTHING, NOTHING},
    {KEY_ESC, ALWAYS, askQuit, NOTHING, NOTHING},
    {'Q', ALWAYS, askQuit, NOTHING, NOTHING},
};

const CommandKey GROUP_KEYS[] = {
    {KEY_SPACE, ALWAYS, stepGroupForward, NOTHING, NOTHING},
    {KEY_BACKSPACE, ALWAYS, stepGroupBackward, NOTHING, NOTHING},
    {KEY_F1, ALWAYS, groupHelpCommand, NOTHING, NOTHING},
    {'H', ALWAYS, groupHelpCommand, NOTHING, NOTHING},
    {'C', LINKED_CURRENT, groupCopy, BAR_TO_TOP | DRAW_GROUP_BAR, NOTHING},
    {'X', PC_ACTIVE, translateTagged, BAR_TO_TOP | DRAW_GROUP_BAR, NOTHING},
    {'E', CURRENT_IF_LINKED, groupErase, NOTHING, NOTHING},
    {'T', ALWAYS, tagUntag, NOTHING, NOTHING},
    {'W', PC_OR_LINKED, wildTagCommand, DRAW_ACTIVE_PANE, NOTHING},
    {'U', PC_OR_LINKED, unwildTagCommand, DRAW_ACTIVE_PANE, NOTHING},
    {'R', PC_OR_LINKED, reverseTags, DRAW_ACTIVE_PANE, NOTHING},
    {'A', PC_OR_LINKED, tagAll, DRAW_ACTIVE_PANE, NOTHING},
    {'N', PC_OR_LINKED, tagNone, DRAW_ACTIVE_PANE, NOTHING},
    {KEY_ESC, ALWAYS, leaveGroupMode, NOTHING, NOTHING},
    {'Q', ALWAYS, leaveGroupMode, NOTHING, NOTHING},
};

template <int N>
int runFromTable(const CommandKey (&table)[N], KeyCode key) {
  for (const CommandKey& entry : table) {
    if (entry.key != key) continue;
    if (conditionHolds(entry.when)) {
      entry.run();
      afterCommand(entry.after);
    }
    afterCommand(entry.always);
    return 1;
  }
  return 0;
}

}  // namespace

int runCommandKey(KeyCode key) {
  return groupMode ? runFromTable(GROUP_KEYS, key) : runFromTable(PRIMARY_KEYS, key);
}
