/*
 * Feeds lists of copy outcomes through countCopyOutcome and showCopyCounts on the headless screen,
 * then compares the summary drawn from row 2 with the expected text.
 */
#include "copy/copyscreen.h"

#include <gtest/gtest.h>

#include <string>

#include "core/state.h"
#include "platform/headless.h"
#include "screen/teletype.h"

namespace {

std::string rows(int from, int count) {
  std::string s;
  for (int row = from; row < from + count; ++row) {
    std::string r = headlessRowText(row);
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    r.erase(r.find_last_not_of(' ') + 1);
    s += r + "|";
  }
  return s;
}

TEST(CopySummary, CountsAndTheirLines) {
  struct Case {
    std::vector<int16_t> outcomes;
    const char* lines;
  } cases[] = {
      {{}, "0 File(s) Copied.|"},
      {{0}, "1 File(s) Copied 100% Error Free.|"},
      {{0, 0, 0, 3}, "3 File(s) Copied 100% Error Free.|Files not copied:|Older: 1|"},
      {{1, 4, 24, -1}, "0 File(s) Copied.|Files not copied:|Out of range: 1|Unmodified: 1|"},
      {{0, 11, 20, 2}, "1 File(s) Copied.|Files not copied:|Failed: 3|"},
  };
  for (const Case& c : cases) {
    headlessBegin();
    ttyClear();
    CopyCounts counts = {};
    for (int16_t outcome : c.outcomes) countCopyOutcome(&counts, outcome);
    showCopyCounts(&counts);
    // The rows are cut to the length of the expected text, so whatever follows it within the five
    // rows goes unchecked.
    EXPECT_EQ(rows(2, 5).substr(0, std::string(c.lines).size()), c.lines);
    EXPECT_EQ(headlessAttr(2, 0), 0x0F);
  }
}

}  // namespace
