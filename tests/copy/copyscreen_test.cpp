/*
 * Feeds lists of copy outcomes into the counters, prints the summary on a cleared headless screen
 * and compares the rows read back with the expected text.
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
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    r.erase(r.find_last_not_of(' ') + 1);
    s += r + "|";
  }
  return s;
}

// "100% Error Free" survives an Older file, but not a failure, an unlisted entry or a count of
// zero.
TEST(CopySummary, CountsAndTheirLines) {
  struct Case {
    std::vector<int16_t> outcomes;
    int32_t leftOut;  // entries the pane could not hold
    const char* lines;
  } cases[] = {
      {{}, 0, "0 File(s) Copied.|"},
      {{0}, 0, "1 File(s) Copied 100% Error Free.|"},
      {{0, 0, 0, 3}, 0, "3 File(s) Copied 100% Error Free.|Files not copied:|Older: 1|"},
      {{1, 4, 24, -1}, 0, "0 File(s) Copied.|Files not copied:|Out of range: 1|Unmodified: 1|"},
      {{0, 11, 20, 2}, 0, "1 File(s) Copied.|Files not copied:|Failed: 3|"},
      {{0, 0}, 88, "2 File(s) Copied.|88 entries not listed (a pane holds 512), so not tried|"},
      {{0, 3},
       1,
       "1 File(s) Copied.|Files not copied:|Older: 1|"
       "1 entry not listed (a pane holds 512), so not tried|"},
  };
  for (const Case& c : cases) {
    headlessBegin();
    ttyClear();
    CopyCounts counts = {};
    counts.leftOut = c.leftOut;
    for (int16_t outcome : c.outcomes) countCopyOutcome(&counts, outcome);
    showCopyCounts(&counts);
    // Only the expected length is compared, so blank rows below, each a bare "|", do not matter.
    EXPECT_EQ(rows(2, 5).substr(0, std::string(c.lines).size()), c.lines);
    EXPECT_EQ(headlessAttr(2, 0), 0x0F);
  }
}

}  // namespace
