// The macpartner program itself: its command line, the pseudo-terminal it
// prints, serving across the PC end closing and opening again, the log.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "partner_helpers.h"
#include "partner_process.h"

namespace {

PcLine openLine(const std::string& path) {
  PcLine pc;
  pc.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  makeRawLine(pc.fd);
  return pc;
}

}  // namespace

TEST(Program, ServesAPtyAcrossReopeningAndLogs) {
  TempTree t;
  t.folder("Disk");
  t.file("Disk/Note", "note\r");
  const std::string log = t.path("requests.log");
  PartnerProcess r;
  ASSERT_TRUE(r.launch({"--root", t.root, "--pty", "--log", log}));
  ASSERT_GT(r.pid, 0);
  const std::string pty = r.firstLine();
  ASSERT_EQ(pty.rfind("/dev/", 0), 0u) << pty;
  PcLine pc = openLine(pty);
  pc.exchange(0x00, selectRecord("Disk"));
  EXPECT_EQ(pc.exchange(0x09).type, 0x12);
  close(pc.fd);
  // The PC end closes and opens again: the partner is still there, in the
  // folder it was left in.
  pc = openLine(pty);
  const Frame f = pc.exchange(0x08);
  EXPECT_EQ(textOf(Bytes(f.data.begin() + 2, f.data.end())), "Disk:");
  EXPECT_EQ(pc.exchange(0x00, Bytes{1}).data.size(), 19u + 4);
  close(pc.fd);
  kill(r.pid, SIGTERM);
  EXPECT_EQ(r.wait(), 0);
  std::string requests;
  for (const std::string& line : {std::string("00 0 ok Disk\n"), std::string("09 - ok Disk\n"),
                                  std::string("08 - ok Disk:\n"), std::string("00 1 ok Note\n")}) {
    requests += line;
  }
  std::string got;
  const std::string text = t.read("requests.log");
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (text[at] != '#') got += text.substr(at, end - at + 1);
    at = end + 1;
  }
  EXPECT_EQ(got, requests);
}

TEST(Program, HangsUpAfterNBytes) {
  TempTree t;
  t.folder("Disk");
  PartnerProcess r;
  ASSERT_TRUE(r.launch({"--root", t.root, "--pty", "--hangup-after", "20"}));
  const std::string pty = r.firstLine();
  PcLine pc = openLine(pty);
  EXPECT_EQ(pc.exchange(0x08).type, 0x08);
  EXPECT_EQ(pc.exchange(0x08).type, -1);
  EXPECT_EQ(r.wait(), 0);
  close(pc.fd);
}

TEST(Program, ServesADevice) {
  // A pseudo-terminal's other end stands in for a serial port.
  TempTree t;
  t.folder("Disk");
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const std::string device = ptsname(master);
  const std::string log = t.path("log");
  PartnerProcess r;
  ASSERT_TRUE(r.launch({"--root", t.root, "--device", device, "--baud", "19200", "--log", log}));
  // The line is set up once the log says the partner serves.
  for (int i = 0; i < 200 && t.read("log").find("serving") == std::string::npos; i++) usleep(10000);
  PcLine pc;
  pc.fd = master;
  const Frame f = pc.exchange(0x00, Bytes{1});
  EXPECT_EQ(recordName(f), "Disk:");
  kill(r.pid, SIGTERM);
  EXPECT_EQ(r.wait(), 0);
  close(master);
}

TEST(Program, HelpDocumentsEveryOption) {
  PartnerProcess r;
  ASSERT_TRUE(r.launch({"--help"}));
  const std::string help = PartnerProcess::readAll(r.out);
  EXPECT_EQ(r.wait(), 0);
  for (const char* option :
       {"--root", "--pty", "--device", "--baud", "--help", "--pace", "--log", "--corrupt-every",
        "--drop-frame-every", "--drop-ack-every", "--drop-request-every", "--corrupt-byte",
        "--drop-byte", "--silent-after", "--hangup-after", "--full", "--refuse-writes"}) {
    EXPECT_NE(help.find(std::string("  ") + option), std::string::npos) << option;
  }
}

TEST(Program, WrongCommandLines) {
  TempTree t;
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--pty"}, 2},           // no root
      {{"--root", t.root}, 2},  // no line
      {{"--root", t.root, "--pty", "--device", "/dev/null"}, 2},
      {{"--root", t.root, "--pty", "--baud", "1200"}, 2},
      {{"--root", t.root, "--pty", "--corrupt-every", "0"}, 2},
      {{"--root", t.root, "--pty", "--drop-byte", "3,x"}, 2},
      {{"--root", t.root, "--pty", "--frobnicate"}, 2},
      {{"--root", t.root, "--pty", "--log"}, 2},
      {{"--root", t.path("missing"), "--pty"}, 1},
      {{"--root", t.root, "--device", t.path("no-such-port")}, 1},
  };
  for (const Case& c : cases) {
    PartnerProcess r;
    ASSERT_TRUE(r.launch(c.args));
    const std::string err = PartnerProcess::readAll(r.err);
    EXPECT_EQ(r.wait(), c.status) << c.args.back();
    EXPECT_NE(err.find("macpartner: "), std::string::npos) << c.args.back();
  }
}

TEST(Program, PartnerSourcesIncludeNothingOfZtmac) {
  // The partner is written apart from ZTMAC's link code, so that each side
  // checks the other: its files include only their own headers.
  const std::string folder = std::string(ZTMAC_SOURCE_DIR) + "/partner";
  DIR* d = opendir(folder.c_str());
  ASSERT_NE(d, nullptr);
  int files = 0;
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() < 3 ||
        (name.substr(name.size() - 2) != ".h" && name.substr(name.size() - 4) != ".cpp"))
      continue;
    files++;
    std::ifstream in(folder + "/" + name);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("#include \"", 0) == 0) {
        EXPECT_EQ(line.rfind("#include \"partner/", 0), 0u) << name << ": " << line;
      }
    }
  }
  closedir(d);
  EXPECT_GT(files, 10);
}

namespace {

// 1 while the process runs (a zombie waiting for its reaper has ended).
bool running(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

}  // namespace

TEST(Program, APartnerEndsWithTheTestThatStartedIt) {
  // A test process that dies at once, without running a destructor, takes
  // its partner with it; so does one that ends normally without stopping it.
  TempTree t;
  for (int signal : {SIGKILL, SIGABRT, 0}) {
    SCOPED_TRACE(signal);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t test = fork();
    if (test == 0) {
      static PartnerProcess partner;  // no destructor runs at _exit
      if (!partner.launch({"--root", t.root, "--pty"}) || partner.firstLine().empty()) _exit(1);
      if (write(report[1], &partner.pid, sizeof partner.pid) != sizeof partner.pid) _exit(1);
      if (signal) kill(getpid(), signal);
      _exit(0);
    }
    close(report[1]);
    pid_t partnerPid = -1;
    ASSERT_EQ(read(report[0], &partnerPid, sizeof partnerPid),
              static_cast<ssize_t>(sizeof partnerPid));
    close(report[0]);
    waitpid(test, nullptr, 0);
    for (int i = 0; i < 500 && running(partnerPid); i++) usleep(10000);
    EXPECT_FALSE(running(partnerPid));
  }
}
