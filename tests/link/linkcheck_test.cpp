#include "link/linkcheck.h"

#include <gtest/gtest.h>

#include "link/linkhooks.h"
#include "link/requests.h"
#include "partner_link.h"

namespace {

// The port switches reported through linkHooks: missing port, new port.
std::vector<std::pair<uint16_t, uint16_t>> switchesSeen;
void recordSwitch(uint16_t missingPort, uint16_t newPort) {
  switchesSeen.emplace_back(missingPort, newPort);
}

class LinkCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    partner.folder("Disk");
    ASSERT_TRUE(partner.start());
    headlessBegin();
    settings.commPort = 0;
    settings.baudCode = 0;
    serialPort.portIndex = 0;
    resultCode = -1;
    switchesSeen.clear();
    linkHooks = {recordSwitch, nullptr};
  }
  void TearDown() override {
    settings.commPort = 0;
    linkHooks = {nullptr, nullptr};
  }
  // COM1 and COM2 as devices: the partner's line, or a path that is none.
  void ports(bool com1, bool com2) {
    std::string none = partner.dir + "/none";
    setenv("ZTMAC_COM1", (com1 ? partner.comPath : none).c_str(), 1);
    setenv("ZTMAC_COM2", (com2 ? partner.comPath : none).c_str(), 1);
    uartReset();
  }
  // Row 23 without its trailing blanks.
  std::string messageLine() {
    std::string row = headlessRowText(23);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  MacPartner partner;
};

TEST_F(LinkCheck, TheConfiguredPortAnswers) {
  ports(true, false);
  EXPECT_EQ(linkCheck(), 1);
  EXPECT_EQ(resultCode, 0);
  EXPECT_STREQ(macPath, "");
  EXPECT_GT(macFreeBytes, 0u);
  EXPECT_EQ(serialPort.interruptReceive, 1);
  EXPECT_EQ(headlessBeeps(), 0);
  EXPECT_EQ(messageLine(), "");
  // Again at once: the port is set up afresh and the partner asked again.
  size_t mark = partner.mark();
  EXPECT_EQ(linkCheck(), 1);
  // The second check adds one request, code 08, to the log.
  EXPECT_EQ(partner.codesSince(mark), (std::vector<std::string>{"08"}));
}

// The switch is reported through the hook; the link itself draws nothing
// and does not beep (ztmac's notice is tested with the shell).
TEST_F(LinkCheck, AMissingPortSwitchesToTheOtherAndReportsIt) {
  struct Case {
    uint16_t configured;
    bool com1, com2;
    uint16_t base;
  };
  const Case cases[] = {{0, false, true, 0x2F8}, {1, true, false, 0x3F8}};
  for (const Case& c : cases) {
    headlessBegin();
    switchesSeen.clear();
    ports(c.com1, c.com2);
    settings.commPort = c.configured;
    EXPECT_EQ(linkCheck(), 1) << c.configured;
    EXPECT_EQ(settings.commPort, 1 - c.configured);
    EXPECT_EQ(serialPort.portIndex, 1 - c.configured);
    EXPECT_EQ(serialPort.portBase, c.base);
    const std::pair<uint16_t, uint16_t> reported(c.configured, 1 - c.configured);
    EXPECT_EQ(switchesSeen, (std::vector<std::pair<uint16_t, uint16_t>>{reported}));
    EXPECT_EQ(messageLine(), "");
    EXPECT_EQ(headlessBeeps(), 0);
    // The next check goes straight to the port now configured.
    EXPECT_EQ(linkCheck(), 1);
    EXPECT_EQ(switchesSeen.size(), 1u);
  }
  // Without a hook the switch is made all the same.
  linkHooks = {nullptr, nullptr};
  ports(false, true);
  settings.commPort = 0;
  EXPECT_EQ(linkCheck(), 1);
  EXPECT_EQ(settings.commPort, 1);
}

// The reason goes to the hook, then the program ends with exit code 69;
// without a hook it ends the same way, saying nothing.
TEST_F(LinkCheck, NoPortAtAllEndsTheProgram) {
  ports(false, false);
  for (bool hooked : {true, false}) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
      dup2(out[1], 1);
      static void (*report)(int) = [](int index) { std::printf("reported %d\n", index); };
      linkHooks.fatalReported = hooked ? report : nullptr;
      linkCheck();
      _exit(0);
    }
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
    EXPECT_EQ(printed, hooked ? "reported 1\n" : "");
  }
}

TEST_F(LinkCheck, APartnerStoppedIsDownAndFoundAgainWhenRestarted) {
  ports(true, false);
  ASSERT_EQ(linkCheck(), 1);
  partner.stop();
  for (int i = 0; i < 3; ++i) {
    // Spoiled before each round, so that each failure has to set the code again.
    resultCode = -1;
    EXPECT_EQ(linkCheck(), 0);
    EXPECT_EQ(resultCode, ERR_COMMUNICATION);
  }
  EXPECT_EQ(messageLine(), "");
  ASSERT_TRUE(partner.start());
  EXPECT_EQ(linkCheck(), 1);
  EXPECT_EQ(resultCode, 0);
}

// A cable without DSR: the link stays down, unless ZTMAC_DSR=ignore; then a
// partner that goes away is noticed all the same.
TEST_F(LinkCheck, ALineWithoutDsrComesUpWhenDsrIsIgnored) {
  ports(true, false);
  uartCutDsr(0, 1);
  EXPECT_EQ(linkCheck(), 0);
  EXPECT_EQ(resultCode, ERR_COMMUNICATION);
  setenv("ZTMAC_DSR", "ignore", 1);
  uartReset();
  uartCutDsr(0, 1);
  EXPECT_EQ(linkCheck(), 1) << resultCode;
  EXPECT_EQ(resultCode, 0);
  partner.stop();
  resultCode = -1;
  // SIGALRM ends the test program should the check never return.
  alarm(60);
  EXPECT_EQ(linkCheck(), 0);
  alarm(0);
  EXPECT_EQ(resultCode, ERR_COMMUNICATION);
  // A partner there but silent: the probes time out.
  ASSERT_TRUE(partner.start({"--silent-after", "1"}));
  resultCode = -1;
  EXPECT_EQ(linkCheck(), 0);
  EXPECT_EQ(resultCode, ERR_COMMUNICATION);
  unsetenv("ZTMAC_DSR");
}

TEST_F(LinkCheck, TheLineRunsAtTheConfiguredSpeedAfterTheReset) {
  ports(true, false);
  struct Case {
    uint16_t baudCode;
    uint32_t baud;
  };
  for (Case c : {Case{0, 57600}, Case{1, 38400}, Case{2, 19200}, Case{3, 9600}}) {
    settings.baudCode = c.baudCode;
    EXPECT_EQ(linkCheck(), 1);
    EXPECT_EQ(lineBaud(), c.baud);
  }
  settings.baudCode = 0;
}

}  // namespace

namespace {

// The partner pacing the line at 9600 baud: a full 512-byte block arrives
// within the waits derived from that speed.
TEST(PacedLink, AFullBlockArrivesAt9600Baud) {
  MacPartner partner;
  std::string block;
  // 600 bytes, so the first read is a full block of 512; its last byte is i = 511, 511 % 26 = 17,
  // an 'r'.
  for (int i = 0; i < 600; ++i) block += static_cast<char>('a' + i % 26);
  partner.file("Disk/Long", block);
  ASSERT_TRUE(partner.start({"--pace", "--baud", "9600"}));
  headlessBegin();
  settings.commPort = 0;
  // Code 3 is 9600 baud, the speed the partner was told to pace at.
  settings.baudCode = 3;
  serialPort.portIndex = 0;
  ASSERT_EQ(linkCheck(), 1) << resultCode;
  EXPECT_EQ(lineBaud(), 9600u);
  ASSERT_EQ(changeMacFolder("Disk:"), 1) << resultCode;
  ASSERT_EQ(selectMacName("Long", 0, 0), 1);
  ASSERT_EQ(openMacFile(MAC_OPEN_READ), 1);
  ASSERT_EQ(readMacBlock(), 1) << resultCode;
  ASSERT_EQ(answerLength(), 512);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answerFrame.data), 512),
            block.substr(0, 512));
  EXPECT_EQ(closeMacFile(), 1);
  settings.baudCode = 0;
}

}  // namespace
