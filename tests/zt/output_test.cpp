// zt's standard output failing under it: a full disk or a pipe nobody reads
// ends the run with exit 1 and the reason, never with a quiet exit 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../link/partner_link.h"

extern char** environ;

namespace {

struct Ended {
  int status;
  std::string err;
};

// Runs zt with its standard output on fd and its standard error in a file.
Ended ztWithOutput(int fd, const std::vector<std::string>& args, const std::string& errPath) {
  std::vector<std::string> all = {std::string(ZTMAC_BIN_DIR) + "/zt"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return {-1, ""};
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(errPath);
  std::stringstream s;
  s << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), s.str()};
}

TEST(ZtOutput, AWriteErrorOnStandardOutputEndsWithExitOne) {
  MacPartner partner;
  partner.folder("Disk");
  ASSERT_TRUE(partner.start());
  const std::string errPath = partner.dir + "/err";
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);  // nobody reads the pipe
  struct Case {
    const char* what;
    int fd;
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {"ls to a full disk", full, {"--port", partner.comPath, "ls"}, "No space left on device"},
      {"ls to a closed pipe", ends[1], {"--port", partner.comPath, "ls"}, "Broken pipe"},
      {"help to a full disk", full, {"--help"}, "No space left on device"},
  };
  for (const Case& c : cases) {
    Ended e = ztWithOutput(c.fd, c.args, errPath);
    EXPECT_EQ(e.status, 1) << c.what << ": " << e.err;
    EXPECT_NE(e.err.find("zt: write error on standard output: "), std::string::npos) << c.what;
    EXPECT_NE(e.err.find(c.reason), std::string::npos) << c.what << ": " << e.err;
  }
  // A partner that does not answer keeps its own code.
  partner.stop();
  ASSERT_TRUE(partner.start({"--silent-after", "1"}));
  Ended e = ztWithOutput(full, {"--port", partner.comPath, "ls"}, errPath);
  EXPECT_EQ(e.status, 3) << e.err;
  close(full);
  close(ends[1]);
}

}  // namespace
