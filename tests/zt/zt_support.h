// What the zt tests share: the real zt run against the real macpartner
// over a pseudo-terminal on temporary folders, and a partner engine of this
// process whose answers a test bends.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "../link/hostile_partner.h"
#include "../link/partner_link.h"
#include "partner/options.h"
#include "partner/requests.h"
#include "partner/serve.h"
#include "partner/wire.h"

struct ZtRun {
  int status;
  std::string out, err;
};

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Zt : public ::testing::Test {
 protected:
  void SetUp() override {
    host = partner.dir + "/host";
    fs::create_directory(host);
    // Every run reads the settings file of the test, never the user's.
    envPrefix = "env XDG_CONFIG_HOME=" + quoted(partner.dir + "/config") + " ";
  }
  ZtRun zt(const std::vector<std::string>& args) { return ztWith(args, "/dev/null"); }
  // zt with its standard input from a file (and envPrefix before it).
  ZtRun ztWith(const std::vector<std::string>& args, const std::string& input) {
    std::string cmd = envPrefix + quoted(std::string(ZTMAC_BIN_DIR) + "/zt");
    for (const std::string& a : args) cmd += " " + quoted(a);
    cmd += " >" + quoted(partner.dir + "/out") + " 2>" + quoted(partner.dir + "/err") + " <" +
           quoted(input);
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(partner.dir + "/out"),
            readAll(partner.dir + "/err")};
  }
  std::string hostFile(const std::string& name) { return readAll(host + "/" + name); }
  void hostWrite(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(host + "/" + name).parent_path());
    std::ofstream(host + "/" + name, std::ios::binary) << bytes;
  }
  // Host files below dir, as relative paths, sorted.
  static std::vector<std::string> tree(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir))
      names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  MacPartner partner;
  std::string host;
  std::string envPrefix;  // "env NAME=VALUE ... " for every run, when set
};

// zt started in the background with its output in files of dir, as a
// script starts it; runAs, when not -1, is the user it runs as (the test
// runs as root).
struct ZtProcess {
  pid_t pid = -1;
  std::string outPath, errPath;
  int status = -1;
  long maxRssKb = 0;  // the most memory it held, once it has ended

  void start(const std::vector<std::string>& args, const std::string& dir, int runAs = -1) {
    outPath = dir + "/bg.out";
    errPath = dir + "/bg.err";
    std::string program = std::string(ZTMAC_BIN_DIR) + "/zt";
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    pid = fork();
    if (pid != 0) return;
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (runAs >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(runAs)) != 0 ||
                       setuid(static_cast<uid_t>(runAs)) != 0))
      _exit(125);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(126);
  }
  // Waits up to ms for zt to end: 1 with its exit status in status (128 +
  // the signal when one ended it); 0 when it still runs (it is then killed).
  int ends(int ms) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int raw = 0;
      struct rusage use;
      if (wait4(pid, &raw, WNOHANG, &use) == pid) {
        maxRssKb = use.ru_maxrss;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        pid = -1;
        return 1;
      }
      if (std::chrono::steady_clock::now() >= limit) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return 0;
  }
  ~ZtProcess() {
    if (pid > 0) ends(0);
  }
  std::string out() const { return readAll(outPath); }
  std::string err() const { return readAll(errPath); }
};
