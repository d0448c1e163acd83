// A copy to the PC onto an existing file: the old file stays exactly as it
// was (bytes, mode, date) until the new one is whole, whatever stops the
// copy, and no hidden file is left beside it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include "copy_support.h"
#include "screen/criticalerror.h"

namespace {

using Replace = CopyTest;

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 37 % 253);
  return s;
}

struct FileState {
  std::string bytes;
  mode_t mode;
  time_t mtime;
  bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return {s.str(), st.st_mode & 07777, st.st_mtime};
}

// The old file: its own bytes, mode 0640 and a date in 1999.
void writeOld(const std::string& path) {
  std::ofstream(path, std::ios::binary) << "the old contents\r\n";
  chmod(path.c_str(), 0640);
  struct utimbuf t = {917000000, 917000000};
  utime(path.c_str(), &t);
}

KeyCode answerYes() { return 'Y'; }
uint32_t shownBlock = 0;
int stopBlock = 0;   // the block at which Esc is seen, or 0
int faultBlock = 0;  // the block at which a write fault is injected, or 0
int stallBlock = 0;  // the block from which host writes store nothing, or 0
void onBlock(uint32_t n) {
  shownBlock = n;
  if (n == static_cast<uint32_t>(faultBlock))
    dosInjectCriticalError(dosCurrentDrive(), DOS_CRIT_WRITE_FAULT, 1);
  if (n == static_cast<uint32_t>(stallBlock)) dosInjectStalledWrites(dosCurrentDrive(), 1000);
}
int stopAtBlock() { return stopBlock != 0 && shownBlock == static_cast<uint32_t>(stopBlock); }

TEST_F(Replace, AFailedCopyLeavesTheOldFileOrNoneAndNoHiddenFile) {
  // 100,000 bytes: every fault strikes after the first 32 KB buffer went to disk.
  const std::string body = pattern(100000);
  partner.file("Disk/Target", body);
  installCriticalHandler();
  signal(SIGXFSZ, SIG_IGN);
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int esc, fault, stall;
    rlim_t sizeLimit;  // 0: none
    int16_t result;
  } cases[] = {
      {"Esc", {}, 400, 0, 0, 0, ERR_COPY_ABORTED},
      {"hang-up", {"--hangup-after", "60000"}, 0, 0, 0, 0, ERR_COMMUNICATION},
      {"silence", {"--silent-after", "60000"}, 0, 0, 0, 0, ERR_COMMUNICATION},
      {"full disk", {}, 0, 0, 0, 40000, ERR_DISK_FULL},
      {"write fault", {}, 0, 400, 0, 0, ERR_FILE_WRITE},
      {"a write that stores nothing", {}, 0, 0, 400, 0, ERR_FILE_WRITE},
  };
  for (const Case& c : cases) {
    for (int exists = 1; exists >= 0; --exists) {
      SCOPED_TRACE(std::string(c.what) + (exists ? ", existing target" : ", new target"));
      partner.stop();
      link(c.options);
      settings.confirmOverwrite = 1;
      copyHooks.overwriteAnswer = answerYes;
      copyHooks.blockStarted = onBlock;
      copyHooks.stopRequested = stopAtBlock;
      stopBlock = c.esc;
      faultBlock = c.fault;
      stallBlock = c.stall;
      if (c.fault) keyboardPushText("a");  // Abort in the critical-error dialogue
      fs::remove(pc + "/TARGET");
      if (exists) writeOld(pc + "/TARGET");
      FileState before = exists ? stateOf(pc + "/TARGET") : FileState{};
      struct rlimit normal, limit;
      getrlimit(RLIMIT_FSIZE, &normal);
      limit = normal;
      if (c.sizeLimit) limit.rlim_cur = c.sizeLimit;
      setrlimit(RLIMIT_FSIZE, &limit);
      int copied = receive("Target");
      setrlimit(RLIMIT_FSIZE, &normal);
      criticalErrorFlag = 0;
      dosClearInjectedErrors();
      EXPECT_EQ(copied, 0);
      EXPECT_EQ(resultCode, c.result);
      EXPECT_GT(shownBlock, 256);  // past the first buffer
      EXPECT_EQ(pcNames(), exists ? Strings{"TARGET"} : Strings{});
      if (exists) {
        EXPECT_TRUE(stateOf(pc + "/TARGET") == before);
      }
    }
  }
  removeCriticalHandler();
}

TEST_F(Replace, AWholeCopyReplacesTheFileWithTheSourcesDate) {
  link();
  const std::string body = pattern(70000);
  partner.file("Disk/Target", body);
  for (int confirm = 0; confirm < 2; ++confirm) {
    SCOPED_TRACE(confirm ? "answered Y" : "no question");
    settings.confirmOverwrite = static_cast<uint16_t>(confirm);
    copyHooks.overwriteAnswer = answerYes;
    writeOld(pc + "/TARGET");
    ASSERT_EQ(receive("Target"), 1) << resultCode;
    const MacEntry& source = macEntries[barIndex];
    FileState after = stateOf(pc + "/TARGET");
    EXPECT_EQ(after.bytes, body);
    EXPECT_EQ(after.mode, 0640u);  // the replaced file's mode
    EXPECT_EQ(after.mtime, dosHostTimeFromStamp(source.time, source.date));
    EXPECT_EQ(pcNames(), Strings{"TARGET"});
  }
  // A new target gets the mode of a new file.
  fs::remove(pc + "/TARGET");
  mode_t mask = umask(022);
  ASSERT_EQ(receive("Target"), 1) << resultCode;
  umask(mask);
  EXPECT_EQ(stateOf(pc + "/TARGET").mode, 0644u);
}

}  // namespace

namespace {

// The fault the copy loop meets at faultAt: Esc, a hang-up or a partner
// that falls silent.
enum Fault { ESC, HANG_UP, SILENCE };
Fault fault = ESC;
uint32_t faultAt = 0;
int escSeen = 0;
MacPartner* faultyPartner = nullptr;
void faultOnBlock(uint32_t n) {
  if (n != faultAt) return;
  if (fault == ESC) escSeen = 1;
  if (fault == HANG_UP) faultyPartner->stop();
  if (fault == SILENCE) kill(faultyPartner->pid, SIGSTOP);
}
int escAsked() { return escSeen; }

// The same faults at the first, a middle and the last block of a copy
// received onto an existing PC file.
TEST_F(Replace, FaultsAtTheFirstMiddleAndLastBlockLeaveTheOldPcFile) {
  const std::string body = pattern(70000);  // 547 blocks of 128, three PC buffers
  partner.file("Disk/Target", body);
  faultyPartner = &partner;
  const struct {
    const char* what;
    Fault fault;
    int16_t result;
  } faults[] = {{"Esc", ESC, ERR_COPY_ABORTED},
                {"hang-up", HANG_UP, ERR_COMMUNICATION},
                {"silence", SILENCE, ERR_COMMUNICATION}};
  for (const auto& f : faults) {
    for (uint16_t block : {uint16_t{1}, uint16_t{274}, uint16_t{547}}) {
      SCOPED_TRACE(std::string(f.what) + " at block " + std::to_string(block));
      partner.stop();
      link();
      writeOld(pc + "/TARGET");
      FileState before = stateOf(pc + "/TARGET");
      copyHooks.blockStarted = faultOnBlock;
      copyHooks.stopRequested = escAsked;
      fault = f.fault;
      faultAt = block;
      escSeen = 0;
      EXPECT_EQ(receive("Target"), 0);
      EXPECT_EQ(resultCode, f.result);
      if (f.fault == SILENCE) kill(partner.pid, SIGCONT);
      EXPECT_TRUE(stateOf(pc + "/TARGET") == before);
      EXPECT_EQ(folderNames(pc, true), Strings{"TARGET"});
    }
  }
}

}  // namespace
