// Copies that meet a faulty partner or PC disk: each ends in a byte-exact
// file or in its message with no target left on either side.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>

#include "../link/pty_peer.h"
#include "copy_support.h"
#include "core/messages.h"
#include "screen/criticalerror.h"
#include "screen/prompts.h"

namespace {

using Faults = CopyTest;

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 % 251);
  return s;
}

TEST_F(Faults, PartnerFaultsEndExactOrWithTheirMessage) {
  struct Case {
    std::vector<std::string> options;
    int16_t toMac, toPc;  // resultCode each way
  } cases[] = {
      {{"--corrupt-every", "3"}, RESULT_OK, RESULT_OK},
      {{"--drop-frame-every", "7"}, RESULT_OK, RESULT_OK},
      {{"--drop-ack-every", "5"}, RESULT_OK, RESULT_OK},
      // A request frame lost on its way: sent again once its 06h is overdue.
      {{"--drop-request-every", "20"}, RESULT_OK, RESULT_OK},
      {{"--full"}, ERR_DISK_FULL, RESULT_OK},
      {{"--refuse-writes"}, ERR_FILE_CREATE, RESULT_OK},
  };
  const std::string body = pattern(5000);
  partner.file("Disk/Source", body);
  pcWrite("OUT", body);
  for (const Case& c : cases) {
    partner.stop();
    link(c.options);
    fs::remove(pc + "/SOURCE");
    fs::remove(partner.root + "/Disk/OUT");
    EXPECT_EQ(send("OUT"), c.toMac == RESULT_OK) << c.options[0];
    EXPECT_EQ(resultCode, c.toMac) << c.options[0];
    if (c.toMac == RESULT_OK) {
      EXPECT_EQ(partner.contents("Disk/OUT"), body) << c.options[0];
    } else {
      EXPECT_EQ(macNames(), (Strings{"Source"})) << c.options[0];
    }
    EXPECT_EQ(receive("Source"), c.toPc == RESULT_OK) << c.options[0];
    EXPECT_EQ(resultCode, c.toPc) << c.options[0];
    EXPECT_EQ(pcRead("SOURCE"), body) << c.options[0];
    // Each fault of the partner's own struck at least once.
    if (c.options[0].rfind("--drop-", 0) == 0 || c.options[0] == "--corrupt-every") {
      std::ifstream log(partner.logPath);
      std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      EXPECT_NE(all.find("# fault: "), std::string::npos) << c.options[0];
    }
  }
}

// A received file whose length is not the one its partner announced fails
// with "Block transfer error!" and leaves the PC target as it was; a read
// past the announced length is the last one asked for.
TEST_F(Faults, AReceivedFileIsHeldToItsAnnouncedSize) {
  const std::string body = pattern(3000);
  partner.file("Disk/Grows", body);
  struct Case {
    uint32_t announced;
    int endless;
    int reads;  // read requests the copy makes
  } cases[] = {{20, 0, 1}, {20, 1, 1}, {2999, 0, 6}, {3001, 0, 6}, {3584, 0, 6}, {3000, 0, 6}};
  for (const Case& c : cases) {
    partner.stop();
    std::vector<std::string> bends = {"--announce", "Grows=" + std::to_string(c.announced)};
    if (c.endless) bends.insert(bends.end(), {"--endless", "Grows"});
    ASSERT_TRUE(partner.startHostile(bends));
    openCom1();
    ASSERT_EQ(changeMacFolder("Disk:"), 1) << resultCode;
    linkUp = 1;
    pcWrite("GROWS", "old");
    size_t mark = partner.mark();
    int copied = receive("Grows");
    std::vector<std::string> codes = partner.codesSince(mark);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "03"), c.reads) << c.announced;
    if (c.announced == body.size()) {
      EXPECT_EQ(copied, 1) << resultCode;
      EXPECT_EQ(pcRead("GROWS"), body);
      continue;
    }
    EXPECT_EQ(copied, 0) << c.announced;
    EXPECT_EQ(resultCode, ERR_BLOCK_TRANSFER) << c.announced;
    EXPECT_STREQ(errorMessages[resultCode], "Block transfer error!");
    EXPECT_EQ(pcRead("GROWS"), "old") << c.announced;
    EXPECT_EQ(pcNames(), (Strings{"GROWS"})) << c.announced;
  }
}

TEST_F(Faults, APartnerThatHangsUpOrFallsSilentMidFileLeavesNoTarget) {
  const std::string body = pattern(20000);
  partner.file("Disk/Source", body);
  pcWrite("OUT", body);
  // Well past the listing and the opens, well before the end of the file.
  for (const char* fault : {"--hangup-after", "--silent-after"}) {
    for (int toPc = 0; toPc < 2; ++toPc) {
      partner.stop();
      link({fault, "6000"});
      int copied = toPc ? receive("Source") : send("OUT");
      EXPECT_EQ(copied, 0) << fault << toPc;
      EXPECT_EQ(resultCode, ERR_COMMUNICATION) << fault << toPc;
      EXPECT_EQ(pcNames(), (Strings{"OUT"})) << fault << toPc;
      EXPECT_EQ(macNames(), (Strings{"Source"})) << fault << toPc;
    }
  }
}

// A partner that answers a read with more than 512 bytes: the open fails
// and, as after any failed open, leaves no file open on the partner.
TEST(LongReadBlock, FailsTheCopyWithBlockTransferError) {
  PtyPeer peer;
  peer.openLink();
  Bytes item(19, 0);
  item[5] = 100;
  Bytes select = item;
  select.push_back('F');
  auto answer = [](uint8_t type, const Bytes& data) {
    return std::vector<PeerStep>{send({ACK, READY_TO_SEND}), take(1), send(frameBytes(type, data)),
                                 take(1)};
  };
  std::vector<PeerStep> script;
  auto request = [&](int bytes, uint8_t type, const Bytes& data) {
    script.push_back(take(1));
    script.push_back(send({ACK}));
    script.push_back(take(bytes));
    for (const PeerStep& s : answer(type, data)) script.push_back(s);
  };
  // A read names the file at once (no 08h before the select).
  request(4 + 20, 0x00, select);
  request(5, 0x01, {0x00});
  request(4, 0x03, Bytes(513, 'x'));
  request(4, 0x12, {0x00});
  peer.run(script);
  activePane = MAC_PANE;
  openTransferFile("F", TRANSFER_READ, 0, 0, 0);
  EXPECT_EQ(transferError, TRANSFER_FAILED);
  EXPECT_EQ(resultCode, ERR_BLOCK_TRANSFER);
  EXPECT_STREQ(errorMessages[resultCode], "Block transfer error!");
  EXPECT_EQ(getTransferByte(MAC_HANDLE), -1);
  EXPECT_EQ(macMode, MAC_CLOSED);
  Bytes taken = peer.finish();
  EXPECT_FALSE(peer.shortRead);
  const Bytes close = {REQUEST_CLOSE, 0, 0, static_cast<uint8_t>(~REQUEST_CLOSE)};
  EXPECT_NE(std::search(taken.begin(), taken.end(), close.begin(), close.end()), taken.end());
}

// Injects one critical error on the current drive when the copy reaches
// block 300 (past the first 32 KB buffer, before the second is read or
// written).
int faultCode = 0;
void faultAtBlock(uint32_t n) {
  if (n == 300) dosInjectCriticalError(dosCurrentDrive(), faultCode, 1);
}
int neverStop() { return 0; }

TEST_F(Faults, PcDiskFaultsStopTheCopyWithAMessage) {
  link();
  const std::string body = pattern(100000);
  partner.file("Disk/Source", body);
  // A disk that fills up: the host takes no byte beyond 40,000.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit normal, limit;
  getrlimit(RLIMIT_FSIZE, &normal);
  limit = normal;
  limit.rlim_cur = 40000;
  setrlimit(RLIMIT_FSIZE, &limit);
  EXPECT_EQ(receive("Source"), 0);
  setrlimit(RLIMIT_FSIZE, &normal);
  EXPECT_EQ(resultCode, ERR_DISK_FULL);
  EXPECT_EQ(pcNames(), Strings{});
  // A write fault answered with Abort or Ignore in the dialogue: a write
  // error, not a full disk.
  installCriticalHandler();
  copyHooks.blockStarted = faultAtBlock;
  copyHooks.stopRequested = neverStop;
  faultCode = DOS_CRIT_WRITE_FAULT;
  for (const char* answer : {"a", "i"}) {
    keyboardPushText(answer);
    EXPECT_EQ(receive("Source"), 0) << answer;
    EXPECT_EQ(resultCode, ERR_FILE_WRITE) << answer;
    EXPECT_EQ(keyboardQueued(), 0) << answer;
    EXPECT_EQ(pcNames(), Strings{}) << answer;
    criticalErrorFlag = 0;
  }
  // An unreadable PC source: a read error, no target on the Macintosh.
  faultCode = DOS_CRIT_READ_FAULT;
  pcWrite("OUT", body);
  keyboardPushText("a");
  EXPECT_EQ(send("OUT"), 0);
  EXPECT_EQ(resultCode, ERR_FILE_READ);
  EXPECT_EQ(macNames(), (Strings{"Source"}));
  removeCriticalHandler();
  criticalErrorFlag = 0;
}

}  // namespace
