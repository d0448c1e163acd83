#include "shell/mainloop.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/commandkey.h"
#include "files/log.h"
#include "files/navigation.h"
#include "files/tree.h"
#include "link/requests.h"
#include "files/panes.h"
#include "screen/commandbar.h"
#include "screen/mainscreen.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"
#include "shell/helpcommands.h"
#include "shell/options.h"
#include "translate/xlate.h"

int groupMode = 0;

namespace {

int quitConfirmed = 0;

enum Condition {
  ALWAYS,        // no condition
  PC_OR_LINKED,  // the PC pane is active or the partner is linked
  LINKED,        // the partner is linked
  PC_ACTIVE,     // the PC pane is active
};

// A key of a command table: what runs when the condition holds, and what
// runs in every case afterwards (null for nothing).
struct CommandKey {
  KeyCode key;
  Condition when;
  void (*run)();
  void (*always)();
};

int conditionHolds(Condition when) {
  switch (when) {
    case ALWAYS: return 1;
    case PC_OR_LINKED: return activePane == PC_PANE || linkUp != 0;
    case LINKED: return linkUp != 0;
    case PC_ACTIVE: return activePane == PC_PANE;
  }
  return 0;
}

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

void translateCommand() {
  translateFile(0);
  if (resultCode >= 0) showTranslatedCount(resultCode == 0);
}

void groupTranslate() {
  translateTagged();
  barIndex = paneTop[activePane];
  drawCommandBar(groupBar);
}

void restoreSavedBar() { barIndex = paneSavedBar[activePane]; }

// T: the tree of the active pane (at Macintosh volume level, of the volume
// under the bar), then the main screen again with the active pane reloaded
// where the tree left it.
void runTree() {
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

void askQuit() {
  if (askYesNo("Ok to quit?")) quitConfirmed = 1;
}

// The primary commands, in the order of the command bar. Commands whose
// routines are not part of the program leave their keys without effect.
const CommandKey PRIMARY_KEYS[] = {
    {KEY_SPACE, ALWAYS, stepPrimaryForward, nullptr},
    {KEY_BACKSPACE, ALWAYS, stepPrimaryBackward, nullptr},
    {KEY_F1, ALWAYS, primaryHelpCommand, nullptr},
    {'H', ALWAYS, primaryHelpCommand, nullptr},
    {'L', PC_OR_LINKED, logCommand, nullptr},
    {'T', PC_OR_LINKED, runTree, nullptr},
    {'X', PC_ACTIVE, translateCommand, restoreSavedBar},
    {'G', ALWAYS, enterGroupMode, nullptr},
    {'O', ALWAYS, optionsCommand, nullptr},
    {KEY_ESC, ALWAYS, askQuit, nullptr},
    {'Q', ALWAYS, askQuit, nullptr},
};

const CommandKey GROUP_KEYS[] = {
    {KEY_SPACE, ALWAYS, stepGroupForward, nullptr},
    {KEY_BACKSPACE, ALWAYS, stepGroupBackward, nullptr},
    {KEY_F1, ALWAYS, groupHelpCommand, nullptr},
    {'H', ALWAYS, groupHelpCommand, nullptr},
    {'X', PC_ACTIVE, groupTranslate, nullptr},
    {KEY_ESC, ALWAYS, leaveGroupMode, nullptr},
    {'Q', ALWAYS, leaveGroupMode, nullptr},
};

template <int N>
int runFromTable(const CommandKey (&table)[N], KeyCode key) {
  for (const CommandKey& entry : table) {
    if (entry.key != key) continue;
    if (conditionHolds(entry.when)) entry.run();
    if (entry.always) entry.always();
    return 1;
  }
  return 0;
}

// Steps 1-7 of a pass: clamp the window and the bar, draw the bar, the
// command bar and the message line.
void drawPassState() {
  int16_t& top = paneTop[activePane];
  int16_t count = paneCount[activePane];
  if (count < top) top = count;
  if (barIndex != 0 && barIndex >= count) barIndex = static_cast<int16_t>(count - 1);
  if (barIndex < 0) barIndex = 0;
  paneSavedBar[activePane] = barIndex;
  drawEntryRow(barIndex, settings.barAttr, activePane);
  if (activePane == PC_PANE && pcEntries != nullptr) currentPcEntry = &pcEntries[barIndex];
  std::memcpy(primaryEraseWord, activePane == MAC_PANE && macPath[0] == 0 ? "Eject" : "Erase", 6);
  if (!groupMode) {
    drawCommandBar(primaryBar);
    drawMessageLine();
  }
}

}  // namespace

void dispatchKey(KeyCode key) {
  CommandBar bar = groupMode ? groupBar : primaryBar;
  if (isCommandLetter(bar, key)) {
    commandLetter = static_cast<uint8_t>(key);
    drawCommandBar(bar);
  }
  if (key == KEY_ENTER) key = commandLetter;
  if (navigationKey(key)) return;
  if (groupMode) {
    runFromTable(GROUP_KEYS, key);
  } else {
    runFromTable(PRIMARY_KEYS, key);
  }
}

int mainLoopPass() {
  quitConfirmed = 0;
  drawPassState();
  hideCursor();
  KeyCode key = getCommandKey(activePane == MAC_PANE);
  previousBarIndex = barIndex;
  previousPane = activePane;
  dispatchKey(key);
  return !quitConfirmed;
}

void mainLoop() {
  while (mainLoopPass()) {
  }
}
