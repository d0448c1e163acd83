// The fixture of the zt tests: the real zt program run as its users run it
// against the real macpartner over a pseudo-terminal, on temporary folders.
#pragma once
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../link/partner_link.h"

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
