// Navigation keys, one table in the order the keys are listed for the panes.
#include "files/navigation.h"

#include "core/settings.h"
#include "core/state.h"
#include "files/panes.h"
#include "platform/keys.h"

namespace {

constexpr int PAGE_STEPS = PANE_ROWS - 1;  // one window less one

int16_t &top() { return paneTop[activePane]; }
int count() { return paneCount[activePane]; }

void lineUp() {
  if (barIndex > 0) barIndex--;
}

void lineDown() {
  if (barIndex < count() - 1) barIndex++;
}

// Each step past the first shown row scrolls the window down one line.
void pageUp() {
  for (int i = 0; i < PAGE_STEPS; i++) {
    if (barIndex > 0) {
      barIndex--;
      if (barIndex <= top()) drawEntryRow(barIndex, settings.loLightAttr, activePane);
    }
  }
}

// Each step past the last shown row scrolls the window up one line.
void pageDown() {
  for (int i = 0; i < PAGE_STEPS; i++) {
    if (barIndex < count() - 1) {
      barIndex++;
      if (barIndex >= top() + PANE_ROWS - 1)
        drawEntryRow(barIndex, settings.loLightAttr, activePane);
    }
  }
}

void firstShown() { barIndex = top(); }

void lastShown() {
  int last = top() + PANE_ROWS - 1;
  barIndex = count() - 1 < last ? count() - 1 : last;
  if (barIndex < 0) barIndex = 0;
}

void firstEntry() {
  barIndex = 0;
  if (top() != 0) {
    top() = 0;
    drawPane(activePane);
  }
}

void lastEntry() {
  barIndex = count() > 0 ? count() - 1 : 0;
  if (barIndex >= top() + PANE_ROWS) {
    top() = barIndex - (PANE_ROWS - 1);
    drawPane(activePane);
  }
}

// Left and Right both toggle; the bar comes back where it was, clamped.
void switchPane() {
  paneSavedBar[activePane] = barIndex;
  activePane = 1 - activePane;
  barIndex = paneSavedBar[activePane];
  if (barIndex >= count()) barIndex = count() - 1;
  if (barIndex < 0) barIndex = 0;
  showLinkState();
}

struct NavigationKey {
  KeyCode key;
  void (*step)();
};

constexpr NavigationKey navigationKeys[] = {
    {KEY_UP, lineUp},
    {KEY_DOWN, lineDown},
    {KEY_PGUP, pageUp},
    {KEY_PGDN, pageDown},
    {KEY_HOME, firstShown},
    {KEY_END, lastShown},
    {KEY_CTRL_HOME, firstEntry},
    {KEY_CTRL_END, lastEntry},
    {KEY_LEFT, switchPane},
    {KEY_RIGHT, switchPane},
};

}  // namespace

int navigationKey(int key) {
  for (const NavigationKey &entry : navigationKeys) {
    if (entry.key == key) {
      drawEntryRow(previousBarIndex, settings.loLightAttr, previousPane);
      entry.step();
      return 1;
    }
  }
  return 0;
}
