// A copy from the PC onto an existing Macintosh file: the old file, with
// its type and creator, stays exactly as it was until the new one is whole
// and closed, whatever stops the copy, and no temporary is left beside it.
// A new target costs no request more than before.
#include <signal.h>
#include <sys/stat.h>

#include "../link/pty_peer.h"
#include "copy_support.h"
#include "partner/appledouble.h"

namespace {

using MacReplace = CopyTest;

const std::string OLD_BYTES = "the old Macintosh file\r";

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 41 % 249);
  return s;
}

// A sidecar as macOS writes it, giving the file a type and a creator.
std::string sidecarOf(const char* typeAndCreator) {
  uint8_t finder[FINDER_INFO_SIZE] = {};
  std::memcpy(finder, typeAndCreator, 8);
  uint8_t header[APPLEDOUBLE_HEADER];
  buildAppleDouble(finder, 0, header);
  return std::string(reinterpret_cast<char*>(header), sizeof header);
}

// The fault the copy meets when the copy loop reaches faultBlock.
enum Fault { NO_FAULT, ESC, HANG_UP, SILENCE };
Fault fault = NO_FAULT;
uint32_t faultBlock = 0;
int stopAsked = 0;
MacPartner* faultyPartner = nullptr;

void onBlock(uint32_t n) {
  if (n != faultBlock) return;
  if (fault == ESC) stopAsked = 1;
  if (fault == HANG_UP) faultyPartner->stop();
  if (fault == SILENCE) kill(faultyPartner->pid, SIGSTOP);
}
int stopRequested() { return stopAsked; }

// 5,000 bytes: 40 blocks of 128 in the copy loop, ten write blocks of 512
// on the line (the last one 392 bytes, sent by the close).
constexpr size_t BODY_BYTES = 5000;
struct Position {
  const char* name;
  uint16_t block;     // 128-byte block of the copy loop
  const char* bytes;  // file data the partner stores before it refuses
} positions[] = {
    {"first block", 1, "1"},
    {"middle block", 20, "2560"},
    {"last block", 40, "4608"},
};

TEST_F(MacReplace, EveryFaultLeavesTheOldFileAndNoTemporary) {
  const std::string body = pattern(BODY_BYTES);
  pcWrite("TARGET", body);
  const std::string sidecar = sidecarOf("WPPCSSIW");
  struct Case {
    const char* what;
    Fault fault;
    const char* option;  // partner option taking the position's byte count
    int16_t result;
  } cases[] = {
      {"Esc", ESC, nullptr, ERR_COPY_ABORTED},
      {"hang-up", HANG_UP, nullptr, ERR_COMMUNICATION},
      {"silence", SILENCE, nullptr, ERR_COMMUNICATION},
      {"refused", NO_FAULT, "--refuse-after", ERR_FILE_WRITE},
      {"full volume", NO_FAULT, "--fill-after", ERR_FILE_WRITE},
  };
  faultyPartner = &partner;
  for (const Case& c : cases) {
    for (const Position& at : positions) {
      SCOPED_TRACE(std::string(c.what) + " at the " + at.name);
      partner.stop();
      partner.file("Disk/TARGET", OLD_BYTES);
      partner.file("Disk/._TARGET", sidecar);
      std::vector<std::string> options;
      if (c.option) options = {c.option, at.bytes};
      link(options);
      copyHooks.blockStarted = onBlock;
      copyHooks.stopRequested = stopRequested;
      fault = c.fault;
      faultBlock = at.block;
      stopAsked = 0;
      EXPECT_EQ(send("TARGET"), 0);
      EXPECT_EQ(resultCode, c.result);
      if (c.fault == SILENCE) kill(partner.pid, SIGCONT);
      partner.stop();  // a partner's own unfinished file goes with it
      EXPECT_EQ(partner.contents("Disk/TARGET"), OLD_BYTES);
      EXPECT_EQ(partner.contents("Disk/._TARGET"), sidecar);
      EXPECT_EQ(folderNames(partner.root + "/Disk", true), (Strings{"._TARGET", "TARGET"}));
    }
  }
  // Refused before the first block: a locked volume, a volume without room.
  for (const char* option : {"--refuse-writes", "--full"}) {
    SCOPED_TRACE(option);
    partner.stop();
    link({option});
    fault = NO_FAULT;
    EXPECT_EQ(send("TARGET"), 0);
    EXPECT_EQ(resultCode, option[2] == 'r' ? ERR_FILE_CREATE : ERR_DISK_FULL);
    EXPECT_EQ(partner.contents("Disk/TARGET"), OLD_BYTES);
    EXPECT_EQ(folderNames(partner.root + "/Disk", true), (Strings{"._TARGET", "TARGET"}));
  }
}

TEST_F(MacReplace, AWholeCopyTakesTheOldFilesPlaceTypeAndCreator) {
  link();
  const std::string body = pattern(600);
  pcWrite("TARGET", body);
  pcWrite("FRESH", body);
  // A new target: current folder, select, open, two blocks, close.
  size_t mark = partner.mark();
  ASSERT_EQ(send("FRESH"), 1) << resultCode;
  EXPECT_EQ(partner.codesSince(mark), (Strings{"08", "08", "00", "01", "04", "04", "02"}));
  // Onto an existing file: a free hidden name beside it is written, then
  // the old file is deleted and the new one renamed to its name.
  partner.file("Disk/TARGET", OLD_BYTES);
  partner.file("Disk/._TARGET", sidecarOf("WPPCSSIW"));
  partner.file("Disk/.ztmac-copy-1", "left over");
  mark = partner.mark();
  ASSERT_EQ(send("TARGET"), 1) << resultCode;
  EXPECT_EQ(partner.codesSince(mark), (Strings{"08", "08", "00", "00", "00", "01", "04", "04", "02",
                                               "00", "05", "00", "0D"}));
  EXPECT_EQ(partner.contents("Disk/TARGET"), body);
  EXPECT_NE(partner.contents("Disk/._TARGET").find("WPPCSSIW"), std::string::npos);
  EXPECT_EQ(partner.contents("Disk/.ztmac-copy-1"), "left over");  // not ours to remove
  EXPECT_EQ(folderNames(partner.root + "/Disk", true),
            (Strings{"._TARGET", ".ztmac-copy-1", "FRESH", "TARGET"}));
  // A Creator set in the options gives the new file its type and creator.
  settings.creatorIndex = 1;  // MacWrite: TEXT / MACA
  ASSERT_EQ(send("TARGET"), 1) << resultCode;
  settings.creatorIndex = 0;
  EXPECT_NE(partner.contents("Disk/._TARGET").find("TEXTMACA"), std::string::npos);
  // The new file has the source's date and time.
  struct stat mac {
  }, source{};
  ASSERT_EQ(stat((partner.root + "/Disk/TARGET").c_str(), &mac), 0);
  ASSERT_EQ(stat((pc + "/TARGET").c_str(), &source), 0);
  EXPECT_EQ(mac.st_mtime, source.st_mtime - source.st_mtime % 2);
  // A target named by its path: the hidden file is made in its folder.
  partner.file("Disk/Sub/TARGET", OLD_BYTES);
  const PcEntry entry = *currentPcEntry;
  ASSERT_EQ(copyNamedFile("TARGET", "Disk:Sub:TARGET", entry.size, entry.date, entry.time, 1), 1)
      << resultCode;
  EXPECT_EQ(partner.contents("Disk/Sub/TARGET"), body);
  EXPECT_EQ(folderNames(partner.root + "/Disk/Sub", true), (Strings{"TARGET"}));
  fs::remove_all(partner.root + "/Disk/Sub");
  // The name as the Macintosh spells it stays.
  fs::remove(partner.root + "/Disk/._TARGET");
  fs::rename(partner.root + "/Disk/TARGET", partner.root + "/Disk/Target");
  ASSERT_EQ(send("TARGET"), 1) << resultCode;
  EXPECT_EQ(folderNames(partner.root + "/Disk"), (Strings{"FRESH", "Target"}));
  EXPECT_EQ(partner.contents("Disk/Target"), body);
}

TEST_F(MacReplace, WhatCannotBeReplacedStaysAsItWas) {
  link();
  pcWrite("TARGET", pattern(3000));
  // A folder of the name: refused before anything is written.
  partner.file("Disk/TARGET/inside", "kept");
  EXPECT_EQ(send("TARGET"), 0);
  EXPECT_EQ(resultCode, ERR_FILE_CREATE);
  EXPECT_EQ(partner.contents("Disk/TARGET/inside"), "kept");
  EXPECT_EQ(folderNames(partner.root + "/Disk", true), (Strings{"TARGET"}));
  fs::remove_all(partner.root + "/Disk/TARGET");
  // A name longer than a new file may have (a host folder holds such
  // names): the new file could not take it.
  const std::string longName(40, 'L');
  partner.file("Disk/" + longName, OLD_BYTES);
  const PcEntry entry = *currentPcEntry;
  EXPECT_EQ(copyNamedFile("TARGET", longName.c_str(), entry.size, entry.date, entry.time, 1), 0);
  EXPECT_EQ(resultCode, ERR_FILE_CREATE);
  EXPECT_EQ(partner.contents("Disk/" + longName), OLD_BYTES);
  EXPECT_EQ(folderNames(partner.root + "/Disk", true), (Strings{longName}));
  fs::remove(partner.root + "/Disk/" + longName);
  // A locked file: the whole copy is made, the delete is refused, and
  // only the new copy goes.
  partner.file("Disk/TARGET", OLD_BYTES);
  chmod((partner.root + "/Disk/TARGET").c_str(), 0444);
  EXPECT_EQ(send("TARGET"), 0);
  EXPECT_EQ(resultCode, ERR_READ_ONLY);
  EXPECT_EQ(partner.contents("Disk/TARGET"), OLD_BYTES);
  EXPECT_EQ(folderNames(partner.root + "/Disk", true), (Strings{"TARGET"}));
}

}  // namespace

namespace {

// The partner hanging up at any moment of the end of a replacement (the
// last block, the close, the delete, the rename): the target's name holds
// the old file or the new one, whole; only when the line goes between the
// delete and the rename is the new one left, whole, under its hidden name.
TEST_F(MacReplace, AHangUpAtTheEndLosesNeitherFile) {
  const std::string body = pattern(1000);
  pcWrite("TARGET", body);
  const std::string target = partner.root + "/Disk/TARGET";
  const std::string hidden = partner.root + "/Disk/.ztmac-copy-1";
  auto copyHangingUpAfter = [&](long bytes) {
    partner.stop();
    fs::remove(hidden);
    partner.file("Disk/TARGET", OLD_BYTES);
    link({"--hangup-after", std::to_string(bytes)});
    int copied = send("TARGET");
    partner.stop();
    return copied;
  };
  // The bytes a whole replacement puts on the line: the fewest after which
  // a hang-up no longer stops it.
  long fails = 0, copies = 20000;
  ASSERT_EQ(copyHangingUpAfter(copies), 1) << resultCode;
  while (copies - fails > 1) {
    long mid = (fails + copies) / 2;
    (copyHangingUpAfter(mid) ? copies : fails) = mid;
  }
  int oldKept = 0, newInPlace = 0, newHidden = 0;
  for (long bytes = copies - 240; bytes < copies; bytes += 4) {
    SCOPED_TRACE(bytes);
    copyHangingUpAfter(bytes);
    if (fs::exists(target)) {
      std::string now = partner.contents("Disk/TARGET");
      EXPECT_TRUE(now == OLD_BYTES || now == body);
      (now == OLD_BYTES ? oldKept : newInPlace)++;
    } else {
      EXPECT_EQ(partner.contents("Disk/.ztmac-copy-1"), body);
      newHidden++;
    }
  }
  EXPECT_GT(oldKept, 0);
  EXPECT_GT(newInPlace + newHidden, 0);
}

}  // namespace

namespace {

// A partner that carries out the delete of the old file, or the rename,
// but whose answer never comes: the PC looks again before anything else,
// and as the request was carried out the copy is whole and nothing is
// deleted.
TEST_F(MacReplace, ARequestWhoseAnswerIsLostIsLookedForFirst) {
  pcWrite("T", "0123456789");
  const Bytes none(19, 0);
  const Bytes target = none + Bytes{'T'};
  const std::string temp = ".ztmac-copy-1";
  const Bytes hidden = none + Bytes(temp.begin(), temp.end());
  const Bytes folder = {0x00, 0x41, 'V', ':'};
  for (int lostRename = 0; lostRename < 2; ++lostRename) {
    SCOPED_TRACE(lostRename ? "the rename's answer lost" : "the delete's answer lost");
    PtyPeer peer;
    peer.openLink();
    std::vector<PeerStep> script;
    // One request of the given frame size and its answer.
    auto request = [&](int bytes, uint8_t type, const Bytes& data) {
      for (const PeerStep& step :
           {take(1), ::send(Bytes{ACK}), take(bytes), ::send(Bytes{ACK, READY_TO_SEND}), take(1),
            ::send(frameBytes(type, data)), take(1)})
        script.push_back(step);
    };
    // A request taken and never answered: the PC waits its 10 s for the
    // partner's work, then asks again.
    auto unanswered = [&](int bytes) {
      for (const PeerStep& step :
           {take(1), ::send(Bytes{ACK}), take(bytes), ::send(Bytes{ACK}), pauseMs(9500)})
        script.push_back(step);
    };
    request(4, 0x08, folder);             // free space
    request(4, 0x08, folder);             // the open's current folder
    request(4 + 19 + 1, 0x00, target);    // select T: it exists
    request(4 + 19 + 13, 0x00, none);     // the hidden name is free
    request(5, STATUS_ANSWER, {0});       // open it for writing
    request(4 + 10, STATUS_ANSWER, {0});  // the one block
    request(4, STATUS_ANSWER, {0});       // close
    request(4 + 19 + 1, 0x00, target);    // select T
    if (lostRename) {
      request(4, STATUS_ANSWER, {0});      // delete T
      request(4 + 19 + 13, 0x00, hidden);  // select the hidden file
      unanswered(4 + 19 + 1);              // rename it to T
      request(4 + 19 + 13, 0x00, none);    // the hidden file is gone
      request(4 + 19 + 1, 0x00, target);   // and T is there
    } else {
      unanswered(4);                            // delete T
      request(4 + 19 + 1, 0x00, none);          // T is gone
      request(4 + 19 + 13, 0x00, hidden);       // select the hidden file
      request(4 + 19 + 1, STATUS_ANSWER, {0});  // rename it to T
    }
    peer.run(script);
    EXPECT_EQ(send("T"), 1) << resultCode;
    peer.finish();
    EXPECT_FALSE(peer.shortRead);
    pollfd p = {peer.master, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 300), 0) << "a request followed";
  }
}

}  // namespace
