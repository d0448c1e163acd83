/*
 * Shows help as a run of full-screen pages, each drawn from a HelpPage table and followed by a
 * prompt on row 24. showHelpPages drives the sequence: it draws a page, then waits for a key, and
 * Esc ends the run early on any page before the last.
 */
#include "screen/help.h"

#include "core/settings.h"
#include "platform/keys.h"
#include "screen/helppage.h"
#include "screen/keyinput.h"
#include "screen/textscreen.h"

namespace {

constexpr int PROMPT_ROW = 24;
constexpr int PROMPT_COLUMN = 10;

void showPromptText(const char* text) {
  gotoRowCol(PROMPT_ROW, PROMPT_COLUMN);
  setAttr(static_cast<uint8_t>(settings.hiLightAttr));
  putString(text);
  hideCursor();
}

// A null pointer ends the label (at most 3 lines) and the text (at most 6) early. Both start on
// item.row; label lines after the first move in to item.indent.
void drawItem(const HelpItem& item, int textColumn) {
  setAttr(static_cast<uint8_t>(settings.hiLightAttr));
  for (int i = 0; i < 3 && item.label[i] != nullptr; ++i) {
    gotoRowCol(item.row + i, i == 0 ? 0 : item.indent);
    putString(item.label[i]);
  }
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
  for (int i = 0; i < 6 && item.text[i] != nullptr; ++i) {
    gotoRowCol(item.row + i, textColumn);
    putString(item.text[i]);
  }
}

}  // namespace

int helpContinuePrompt() {
  showPromptText("Press any key to continue, [Esc] to abort...");
  return readKey() != KEY_ESC;
}

void helpExitPrompt() {
  showPromptText("Press any key to exit this menu");
  readKey();
}

void drawHelpPage(const HelpPage& page) {
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
  clearScreen();
  setAttr(static_cast<uint8_t>(settings.hiLightAttr));
  for (const HelpHeading& heading : page.headings) {
    // An empty heading slot is skipped, not taken as the end, so later headings still appear.
    if (heading.text == nullptr) continue;
    gotoRowCol(heading.row, HELP_HEADING_COLUMN);
    putString(heading.text);
  }
  for (int i = 0; i < page.itemCount; ++i) drawItem(page.items[i], page.textColumn);
  if (page.drawMore != nullptr) page.drawMore();
}

void showHelpPages(const HelpPage* pages, int count) {
  for (int i = 0; i < count; ++i) {
    drawHelpPage(pages[i]);
    // The last page has nothing to continue to, so any key leaves it.
    if (i == count - 1) {
      helpExitPrompt();
    } else if (!helpContinuePrompt()) {
      return;
    }
  }
}
