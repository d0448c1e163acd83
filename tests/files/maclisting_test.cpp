// Macintosh listings that do not come through whole, and sizes beyond 2 GiB,
// against the real macpartner over a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../link/partner_link.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/log.h"
#include "files/sorting.h"
#include "link/requests.h"
#include "macpane.h"
#include "platform/headless.h"
#include "platform/uart.h"

namespace {

class MacListing : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(beginMacPane(&saved), 1); }
  void TearDown() override {
    partner.stop();
    uartReset();
    settings = saved;
  }
  static std::vector<std::string> names() { return macPaneNames(); }
  MacPartner partner;
  SettingsBlock saved;
};

// The partner falls silent in the middle of a folder of 31 entries: the
// listing fails with the link's error and keeps what has arrived.
TEST_F(MacListing, AListingCutShortFails) {
  for (int i = 0; i < 31; i++) partner.file("Disk/Entry " + std::to_string(100 + i), "x");
  ASSERT_EQ(partner.start({"--silent-after", "800"}), 1);
  openCom1();
  ASSERT_EQ(changeMacFolder("Disk:"), 1);
  EXPECT_EQ(listMacFolder(), 0);
  EXPECT_EQ(resultCode, ERR_COMMUNICATION);
  EXPECT_GT(paneCount[MAC_PANE], 2);
  EXPECT_LT(paneCount[MAC_PANE], 33);
  EXPECT_STREQ(macEntries[2].name, "Entry 100");
}

// The partner's sizes are unsigned 32-bit numbers: 3,000,000,000 bytes sort
// after the small files, and a file of 5 GiB comes as the largest figure.
TEST_F(MacListing, LargeFilesSortBySizeAsUnsigned) {
  partner.file("Disk/Small", "abc");
  partner.file("Disk/Empty", "");
  for (auto [name, size] : {std::pair{"Big", 3000000000ull}, {"Huge", 5ull << 30}}) {
    partner.file(std::string("Disk/") + name, "");
    fs::resize_file(partner.root + "/Disk/" + name, size);
  }
  ASSERT_EQ(partner.start(), 1);
  settings.sortBy = SORT_SIZE;
  logMacFolder("Disk:");
  ASSERT_EQ(resultCode, RESULT_OK);
  EXPECT_EQ(names(), (std::vector<std::string>{":", "::", "Empty", "Small", "Big", "Huge"}));
  EXPECT_EQ(+macEntries[4].size, 3000000000u);
  EXPECT_EQ(+macEntries[5].size, 0xFFFFFFFFu);
}

}  // namespace
