/*
 * Changes the tag words of pane entries and shows their totals. The commands act on the active
 * pane and reach its entries through paneSide, so the same loops serve both panes. Tags are set
 * only after isTaggable accepts the entry. The totals are counted afresh from the tags at each
 * draw, so no running sum has to be kept in step.
 */
#include "files/tagging.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/panes.h"
#include "files/paneside.h"
#include "files/patterns.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"

namespace {

constexpr int TOTALS_ROW = 23;
constexpr int HALF_WIDTH = 40;

// The active pane can be tagged: the PC pane, or the Macintosh pane while
// the partner is linked.
int paneUsable() { return !paneSide(activePane)->needsLink || linkUp != 0; }

// One half of the totals line from column, blank to the end of the half.
void drawHalf(int column, TagTotals totals) {
  uint8_t lo = static_cast<uint8_t>(settings.loLightAttr);
  uint8_t hi = static_cast<uint8_t>(settings.hiLightAttr);
  char bytes[16], count[8];
  std::snprintf(bytes, sizeof bytes, "%8lu", static_cast<unsigned long>(totals.bytes));
  std::snprintf(count, sizeof count, "%u", static_cast<unsigned>(totals.count));
  gotoRowCol(TOTALS_ROW, column);
  setAttr(lo);
  putString(bytes);
  setAttr(hi);
  putString(" Bytes in ");
  setAttr(lo);
  putString(count);
  setAttr(hi);
  putString(" Tagged files    ");
  setAttr(lo);
  // 10 and 17 are the lengths of the two fixed texts: 8 digits of bytes and a count of "5" give
  // 36, leaving 4 blanks.
  int used = static_cast<int>(std::strlen(bytes) + std::strlen(count)) + 10 + 17;
  if (used < HALF_WIDTH) putPadded("", HALF_WIDTH - used);
}

}  // namespace

int isTaggable(int pane, int index) {
  // In an empty pane every index fails here, before the entry is looked at.
  if (index < 0 || index >= paneCount[pane]) return 0;
  return !paneSide(pane)->entryIsFolder(index);
}

// Does no range check, so the index must already be valid.
uint16_t* tagOf(int pane, int index) { return paneSide(pane)->entryTag(index); }

void tagUntag() {
  if (paneUsable() && isTaggable(activePane, barIndex)) {
    uint16_t* tag = tagOf(activePane, barIndex);
    *tag = *tag ? 0 : 1;
  }
  // Drawn before barIndex moves, so the row being left is the one repainted.
  drawEntryRow(barIndex, settings.loLightAttr, activePane);
  if (barIndex < paneCount[activePane] - 1) ++barIndex;
}

void reverseTags() {
  for (int i = 0; i < paneCount[activePane]; ++i) {
    // Flipping the low bit relies on tags being 0 or 1.
    if (isTaggable(activePane, i)) *tagOf(activePane, i) ^= 1;
  }
}

void tagAll() {
  for (int i = 0; i < paneCount[activePane]; ++i) {
    if (isTaggable(activePane, i)) *tagOf(activePane, i) = 1;
  }
}

void tagNone() {
  for (int i = 0; i < paneCount[activePane]; ++i) *tagOf(activePane, i) = 0;
}

void wildTag(int flag) {
  char pattern[PATTERN_LENGTH + 1];
  const PaneSide* side = paneSide(activePane);
  std::strcpy(pattern, side->wildDefault);
  showPrompt(flag ? "Wildtag:" : "Unwildtag:");
  if (!editLine(pattern, PATTERN_LENGTH)) return;
  // Done once, after editing and before the first match.
  side->preparePattern(pattern);
  for (int i = 0; i < paneCount[activePane]; ++i) {
    if (isTaggable(activePane, i) && side->matchPattern(side->entryName(i), pattern)) {
      *tagOf(activePane, i) = static_cast<uint16_t>(flag ? 1 : 0);
    }
  }
}

TagTotals tagTotals(int pane) {
  TagTotals totals = {0, 0};
  const PaneSide* side = paneSide(pane);
  for (int i = 0; i < paneCount[pane]; ++i) {
    if (*side->entryTag(i) == 0) continue;
    totals.bytes += side->entrySize(i);
    ++totals.count;
  }
  return totals;
}

void drawTagTotals() {
  drawHalf(0, tagTotals(PC_PANE));
  drawHalf(HALF_WIDTH, tagTotals(MAC_PANE));
}
