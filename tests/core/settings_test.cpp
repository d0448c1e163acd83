/*
 * Checks the global settings record down to its byte offsets, then the text made from its copy
 * date and two rows of the creator table. The tests share that one record, so the reset to factory
 * values is tried on a copy and the date test puts the old copyDate back.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

TEST(Settings, RecordLayoutAndFactoryValues) {
  EXPECT_EQ(std::memcmp(settings.marker,
                        "Zantor"
                        "Cfg",
                        10),
            0);
  // The marker fills bytes 0 to 9, so the words start at 10.
  EXPECT_EQ(offsetof(SettingsBlock, baudCode), 10u);
  EXPECT_EQ(offsetof(SettingsBlock, copyDate), 30u);
  EXPECT_EQ(offsetof(SettingsBlock, loLightAttr), 32u);
  EXPECT_EQ(offsetof(SettingsBlock, toTranslator), 44u);
  EXPECT_EQ(settings.loLightAttr, 7);
  EXPECT_EQ(settings.hiLightAttr, 15);
  EXPECT_EQ(settings.barAttr, 112);
  EXPECT_EQ(settings.toTranslator, 1);

  SettingsBlock changed = settings;
  changed.baudCode = 3;
  changed.commPort = 1;
  changed.sortBy = 4;
  changed.copyDate = 0x1234;
  changed.loLightAttr = 0x12;
  changed.fromTranslator = 3;
  changed.toTranslator = 2;
  settingsFactoryValues(&changed);
  // The reset must undo every change above except the two translator fields, which keep 3 and 2.
  SettingsBlock expected = settings;
  expected.fromTranslator = 3;
  expected.toTranslator = 2;
  EXPECT_EQ(std::memcmp(&changed, &expected, sizeof expected), 0);
}

TEST(Settings, CopyDateText) {
  uint16_t saved = settings.copyDate;
  settings.copyDate = 0;
  formatCopyDate();
  EXPECT_STREQ(copyDateText, "mm/dd/yy");
  // 8 << 9 is 4096, 5 << 5 is 160, and with day 12 the stamp is 4268.
  settings.copyDate = static_cast<uint16_t>((1988 - 1980) << 9 | 5 << 5 | 12);
  formatCopyDate();
  EXPECT_STREQ(copyDateText, "05/12/88");
  settings.copyDate = static_cast<uint16_t>((2003 - 1980) << 9 | 12 << 5 | 31);
  formatCopyDate();
  EXPECT_STREQ(copyDateText, "12/31/03");
  settings.copyDate = saved;
}

TEST(Settings, CreatorTable) {
  EXPECT_STREQ(creatorTable[3].label, " Word Perfect ");
  EXPECT_STREQ(creatorTable[3].creator, "SSIW");
  EXPECT_STREQ(creatorTable[3].fileType, "WPPC");
  EXPECT_STREQ(creatorTable[5].label, " PageMaker 2.0 ");
}

}  // namespace
