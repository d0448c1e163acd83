// The layout shared by the help pages (screen/help.h): a page is a table of
// items, each a label and its description lines, under one to three
// headings.
#pragma once

struct HelpItem {
  int row;               // row of the first label part and description line
  const char* label[3];  // label parts, one per row; unused parts null
  int indent;            // column of the label parts after the first
  const char* text[6];   // description lines, one per row; unused null
};

struct HelpHeading {
  int row;
  const char* text;  // null: no heading
};

struct HelpPage {
  HelpHeading headings[3];
  int textColumn;  // column of the descriptions
  const HelpItem* items;
  int itemCount;
  void (*drawMore)();  // drawing beyond the items, or null
};

constexpr int HELP_HEADING_COLUMN = 18;

template <int N>
constexpr HelpPage helpPage(const char* heading, int textColumn, const HelpItem (&items)[N]) {
  return {{{1, heading}, {0, nullptr}, {0, nullptr}}, textColumn, items, N, nullptr};
}

// Clears the screen in loLightAttr and draws the page's headings and items.
void drawHelpPage(const HelpPage& page);
// Shows the pages in turn, helpContinuePrompt after each but the last
// (Esc there ends), helpExitPrompt after the last.
void showHelpPages(const HelpPage* pages, int count);
