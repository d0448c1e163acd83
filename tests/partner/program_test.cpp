// The macpartner program itself: its command line, the pseudo-terminal it
// prints, serving across the PC end closing and opening again, the log.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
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

namespace {

// The UUCP/HDB form of a lock file: the PID in ten characters and a newline.
std::string hdb(int pid) {
  char text[16];
  snprintf(text, sizeof text, "%10d\n", pid);
  return text;
}

int deadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A pseudo-terminal whose slave stands in for a serial port; the lock
// folder of the test.
struct Port {
  int master = -1;
  std::string device, lockFile;
  explicit Port(const TempTree& t) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    device = ptsname(master);
    t.folder("locks");
    setenv("ZTMAC_LOCK_DIR", t.path("locks").c_str(), 1);
    std::string name = device.substr(5);
    for (char& c : name) c = c == '/' ? '_' : c;
    lockFile = t.path("locks/LCK.." + name);
  }
  ~Port() { close(master); }
};

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(none)";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Serving the device: started once the log says so.
bool launchOnDevice(PartnerProcess& r, const TempTree& t, const Port& port) {
  unlink(t.path("log").c_str());
  if (!r.launch({"--root", t.path("root"), "--device", port.device, "--log", t.path("log")}))
    return false;
  for (int i = 0; i < 300; i++) {
    if (t.read("log").find("serving") != std::string::npos) return true;
    usleep(10000);
  }
  return false;
}

}  // namespace

TEST(Program, HoldsItsDeviceAloneAndGivesItBack) {
  TempTree t;
  t.folder("root");
  t.folder("root/Disk");
  Port port(t);
  // A stale lock file of a process that is gone is taken over.
  t.file("locks/" + port.lockFile.substr(port.lockFile.rfind('/') + 1), hdb(deadPid()));
  PartnerProcess first;
  ASSERT_TRUE(launchOnDevice(first, t, port));
  EXPECT_EQ(fileText(port.lockFile), hdb(first.pid));
  // A second partner on the same device is refused at once, naming the first.
  PartnerProcess second;
  ASSERT_TRUE(second.launch({"--root", t.path("root"), "--device", port.device}));
  const std::string err = PartnerProcess::readAll(second.err);
  EXPECT_EQ(second.wait(), 1);
  EXPECT_EQ(err,
            "macpartner: " + port.device + ": in use by PID " + std::to_string(first.pid) + "\n");
  EXPECT_EQ(fileText(port.lockFile), hdb(first.pid));
  // The first still serves, and gives the device back when stopped.
  PcLine pc;
  pc.fd = port.master;
  EXPECT_EQ(recordName(pc.exchange(0x00, Bytes{1})), "Disk:");
  kill(first.pid, SIGTERM);
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(fileText(port.lockFile), "(none)");
  // Killed outright it cannot: its lock file stays, stale, as the one
  // taken over at the start. (A pseudo-terminal whose master stays open
  // also stays exclusive then, so no one but root could open it again.)
  ASSERT_TRUE(launchOnDevice(first, t, port));
  const int killed = first.pid;
  kill(killed, SIGKILL);
  first.wait();
  EXPECT_EQ(fileText(port.lockFile), hdb(killed));
}

TEST(Program, RemovesTheTemporariesOfPartnersThatDied) {
  TempTree t;
  t.folder("root");
  t.folder("root/Disk");
  t.folder("root/Disk/Deep");
  t.folder("root/Disk/Deep/Er");
  // A partner killed in the middle of a write leaves its temporary behind.
  PartnerProcess killed;
  ASSERT_TRUE(killed.launch({"--root", t.path("root"), "--pty"}));
  {
    PcLine pc = openLine(killed.firstLine());
    pc.exchange(0x00, selectRecord("Disk"));
    pc.exchange(0x09);
    pc.exchange(0x00, selectRecord("new.txt"));
    const Frame opened = pc.exchange(0x01, Bytes{1});
    ASSERT_TRUE(!opened.data.empty() && opened.data[0] == 0);
    pc.exchange(0x04, Bytes(512, 'x'));
    close(pc.fd);
  }
  const std::string left = ".ztmac-partner-" + std::to_string(killed.pid) + "-1";
  const int killedPid = killed.pid;
  ASSERT_EQ(t.read("root/Disk/" + left), std::string(512, 'x'));
  kill(killedPid, SIGKILL);
  killed.wait();
  const std::string dead = std::to_string(deadPid());
  const std::string live = std::to_string(getpid());
  struct Entry {
    std::string path;
    bool stays;
  } entries[] = {
      {"root/Disk/" + left, false},
      {"root/Disk/Deep/Er/.ztmac-partner-" + dead + "-7", false},
      {"root/.ztmac-partner-" + dead + "-2", false},
      {"root/Disk/.ztmac-partner-" + live + "-1", true},  // a live process's
      {"root/Disk/.ztmac-partner-" + dead + "-x", true},  // not a temporary's name
      {"root/Disk/.ztmac-partner-" + dead, true},
      {"root/Disk/ztmac-partner-" + dead + "-1", true},
      {".ztmac-partner-" + dead + "-1", true},  // outside the root
  };
  for (const Entry& e : entries) t.file(e.path, "left");
  t.folder("root/Disk/.ztmac-partner-" + dead + "-3");  // a folder of that name
  symlink(t.path(".ztmac-partner-" + dead + "-1").c_str(),
          t.path("root/Disk/.ztmac-partner-" + dead + "-4").c_str());
  PartnerProcess next;
  ASSERT_TRUE(next.launch({"--root", t.path("root"), "--pty"}));
  EXPECT_NE(next.firstLine(), "");
  for (const Entry& e : entries) EXPECT_EQ(t.exists(e.path), e.stays) << e.path;
  EXPECT_TRUE(t.exists("root/Disk/.ztmac-partner-" + dead + "-3"));
  EXPECT_TRUE(t.exists("root/Disk/.ztmac-partner-" + dead + "-4"));
  EXPECT_EQ(t.read(".ztmac-partner-" + dead + "-1"), "left");
}
