// The real macpartner on a pseudo-terminal, serving a temporary root, with
// ZTMAC's COM1 pointing at it through a link in the temporary folder (so a
// restarted partner, on a new pseudo-terminal, is the same COM1, and a
// stopped one is no COM1 at all). The process and the link are those of
// tests/partner/partner_process.h.
#pragma once
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "link/serial.h"
#include "platform/headless.h"
#include "platform/uart.h"
#include "tests/partner/partner_process.h"

namespace fs = std::filesystem;

class MacPartner {
 public:
  MacPartner() {
    char pattern[] = "/tmp/ztmac-link-XXXXXX";
    dir = mkdtemp(pattern);
    root = dir + "/root";
    fs::create_directory(root);
    logPath = dir + "/requests.log";
    comPath = dir + "/com1";
    setenv("ZTMAC_COM1", comPath.c_str(), 1);
    setenv("ZTMAC_COM2", (dir + "/no-com2").c_str(), 1);
  }
  ~MacPartner() {
    stop();
    uartReset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Starts macpartner with the extra options; 1 when it printed its line.
  int start(const std::vector<std::string>& extra = {}) {
    withdrawPtyLink(comPath);
    std::vector<std::string> args = {"--root", root, "--pty", "--log", logPath};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!process.launch(args, (dir + "/partner.err").c_str())) return 0;
    pid = process.pid;
    ptyPath = process.firstLine();
    return pointPtyLink(comPath, ptyPath);
  }

  // Starts tests/hostile's partner in its place, with its bends: the same
  // root, log and COM1. 1 when it printed its line.
  int startHostile(const std::vector<std::string>& bends) {
    withdrawPtyLink(comPath);
    std::vector<std::string> args = {"--root", root, "--log", logPath};
    args.insert(args.end(), bends.begin(), bends.end());
    process.program = "hostilepartner";
    int launched = process.launch(args, (dir + "/partner.err").c_str());
    process.program = "macpartner";
    if (!launched) return 0;
    pid = process.pid;
    ptyPath = process.firstLine();
    return pointPtyLink(comPath, ptyPath);
  }

  // COM1's link goes first, so that nothing opens the pseudo-terminal's
  // name once another line may have it.
  void stop() {
    withdrawPtyLink(comPath);
    process.stop();
    pid = -1;
  }

  // The request lines of the log (notes left out).
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    std::ifstream in(logPath);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l[0] != '#') lines.push_back(l);
    }
    return lines;
  }
  // The request codes logged since the mark.
  std::vector<std::string> codesSince(size_t mark) const {
    std::vector<std::string> codes;
    std::vector<std::string> lines = requests();
    for (size_t i = mark; i < lines.size(); ++i) codes.push_back(lines[i].substr(0, 2));
    return codes;
  }
  size_t mark() const { return requests().size(); }

  // Files and folders under the root.
  void file(const std::string& path, const std::string& contents) {
    fs::create_directories(fs::path(root + "/" + path).parent_path());
    std::ofstream(root + "/" + path, std::ios::binary) << contents;
  }
  void folder(const std::string& path) { fs::create_directories(root + "/" + path); }
  std::string contents(const std::string& path) const {
    std::ifstream in(root + "/" + path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir, root, logPath, comPath, ptyPath;
  pid_t pid = -1;  // the running partner's process, -1 when stopped
  PartnerProcess process;
};

// COM1 opened at 57600 baud in interrupt receive, as the link start-up
// leaves it.
inline void openCom1() {
  uartReset();
  serialPort.portIndex = 0;
  serialPort.ringTail = 0;
  openPortPolled(8, LINE_8N1);
  enableReceiveInterrupt();
}
