// ztmac's copies read back (verifyCopies, ZTMAC_VERIFY=on) through
// linkrelay: an error pair the checksum passes is copied again; a copy that
// keeps differing fails with "Verify error!" and leaves an existing PC file
// as it was, and no Macintosh file.
#include "copy/verify.h"

#include <cstdlib>

#include "../link/relay_link.h"
#include "copy_support.h"

namespace {

class VerifiedCopy : public CopyTest {
 protected:
  void TearDown() override {
    verifyCopies = 0;
    relay.stop();
    CopyTest::TearDown();
  }
  // COM1 goes through a relay with these faults to the partner.
  void relayedLink(const std::vector<std::string>& faults) {
    if (partner.pid < 0) {
      ASSERT_TRUE(partner.start());
    }
    relay.stop();
    ASSERT_TRUE(relay.start(partner.ptyPath, faults, partner.dir + "/relay.err"));
    ASSERT_TRUE(pointPtyLink(partner.comPath, relay.path));
    openCom1();
    ASSERT_EQ(changeMacFolder("Disk:"), 1) << resultCode;
    linkUp = 1;
  }
  LinkRelay relay;
};

std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed) % 251);
  return s;
}

TEST_F(VerifiedCopy, OnePairIsCopiedAgainBothWays) {
  const std::string body = pattern(40000, 1);
  partner.file("Disk/Source", body);
  pcWrite("OUT", body);
  verifyCopies = 1;
  // One direction at a time, so that each pair falls in the copy's own data.
  relayedLink({"--pair", "pc:20000"});
  EXPECT_EQ(send("OUT"), 1) << resultCode;
  EXPECT_TRUE(partner.contents("Disk/OUT") == body) << "the copy differs";
  std::string report = relay.stop();
  EXPECT_NE(report.find(", 1 pairs,"), std::string::npos) << report;
  relayedLink({"--pair", "mac:20000"});
  EXPECT_EQ(receive("Source"), 1) << resultCode;
  EXPECT_TRUE(pcRead("SOURCE") == body) << "the copy differs";
  report = relay.stop();
  EXPECT_NE(report.find(", 1 pairs,"), std::string::npos) << report;
}

TEST_F(VerifiedCopy, ACopyThatKeepsDifferingFailsAndKeepsTheOldFile) {
  const std::string body = pattern(30000, 2);
  partner.file("Disk/Source", body);
  pcWrite("SOURCE", "the PC's own older file");
  pcWrite("OUT", body);
  verifyCopies = 1;
  settings.confirmOverwrite = 1;
  // Every copy either way carries pairs; the overwrite question is asked once.
  relayedLink({"--pair", "pc:500+8000", "--pair", "mac:500+8000"});
  headlessBegin();
  keyboardPushText("y");
  EXPECT_EQ(receive("Source"), 0);
  std::string shown = teletype();
  size_t asked = shown.find("Overwrite it?");
  EXPECT_NE(asked, std::string::npos) << shown;
  EXPECT_EQ(shown.find("Overwrite it?", asked + 1), std::string::npos) << shown;
  EXPECT_EQ(resultCode, ERR_VERIFY);
  EXPECT_EQ(pcRead("SOURCE"), "the PC's own older file");
  EXPECT_EQ(pcNames(), (Strings{"OUT", "SOURCE"})) << "no hidden copy is left";
  EXPECT_EQ(send("OUT"), 0);
  EXPECT_EQ(resultCode, ERR_VERIFY);
  EXPECT_EQ(macNames(), (Strings{"Source"}));
  EXPECT_EQ(settings.confirmOverwrite, 1) << "the settings are the user's again";
}

}  // namespace
