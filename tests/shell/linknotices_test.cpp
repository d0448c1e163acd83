/*
 * Checks what linkCheck does when a configured port's device is missing: it switches to the other
 * port with a notice and one beep, or ends the process when both are missing. The fixture starts a
 * partner and sets the screen hooks; each test then calls ports() to point the two environment
 * variables at the partner's device or at a path meant not to exist, before it calls linkCheck.
 */
#include "shell/linknotices.h"

#include <gtest/gtest.h>

#include "../link/partner_link.h"
#include "link/linkcheck.h"
#include "link/linkhooks.h"

namespace {

const std::string NOTICE_COM1_MISSING = " Cannot find COM1: --Switching to COM2:";
const std::string NOTICE_COM2_MISSING = " Cannot find COM2: --Switching to COM1:";

// The link's reports on ztmac's screen, through the hooks start-up sets.
class LinkNotices : public ::testing::Test {
 protected:
  void SetUp() override {
    partner.folder("Disk");
    ASSERT_TRUE(partner.start());
    headlessBegin();
    settings.commPort = 0;
    settings.baudCode = 0;
    serialPort.portIndex = 0;
    setScreenLinkHooks();
  }
  void TearDown() override {
    settings.commPort = 0;
    linkHooks = {nullptr, nullptr};
  }
  void ports(bool com1, bool com2) {
    std::string none = partner.dir + "/none";
    setenv("ZTMAC_COM1", (com1 ? partner.comPath : none).c_str(), 1);
    setenv("ZTMAC_COM2", (com2 ? partner.comPath : none).c_str(), 1);
    uartReset();
  }
  std::string messageLine() {
    std::string row = headlessRowText(23);
    // On a blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the result is an
    // empty string.
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  MacPartner partner;
};

TEST_F(LinkNotices, AMissingPortIsNoticedOnTheMessageLineWithABeep) {
  struct Case {
    uint16_t configured;
    bool com1, com2;
    const std::string& notice;
  };
  const Case cases[] = {{0, false, true, NOTICE_COM1_MISSING},
                        {1, true, false, NOTICE_COM2_MISSING}};
  for (const Case& c : cases) {
    headlessBegin();
    ports(c.com1, c.com2);
    settings.commPort = c.configured;
    EXPECT_EQ(linkCheck(), 1) << c.notice;
    EXPECT_EQ(settings.commPort, 1 - c.configured);
    EXPECT_EQ(messageLine(), c.notice);
    EXPECT_EQ(headlessBeeps(), 1);
    // The next check goes straight to the port now configured: no notice.
    headlessBegin();
    EXPECT_EQ(linkCheck(), 1);
    EXPECT_EQ(headlessBeeps(), 0);
    EXPECT_EQ(messageLine(), "");
  }
}

TEST_F(LinkNotices, NoPortAtAllEndsTheProgramSayingWhyForEachDevice) {
  ports(false, false);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // linkCheck is expected to end the process, so it runs in a child with stdout on the pipe; if it
  // returned, _exit(0) would fail the check for 69.
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    linkCheck();
    _exit(0);
  }
  // The parent's copy of the write end must go first, or read would never see end of file.
  close(out[1]);
  std::string printed;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    printed.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 69);
  std::string expected = "No Serial Port Found...\n";
  for (const char* port : {"COM1 ", "COM2 "})
    expected += port + partner.dir + "/none: No such file or directory\n";
  EXPECT_EQ(printed, expected);
}

}  // namespace
