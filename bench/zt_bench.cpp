// bench-links: link
// zt get of a 4 MB file from the real macpartner over an unpaced
// pseudo-terminal (the whole program: start-up, link check, listing and the
// transfer), beside the link's reference exchange measured in the same run.
#include <spawn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reference_exchange.h"

namespace fs = std::filesystem;

// POSIX leaves this declaration to the program. Both spawns below pass it on, so the children run
// with the bench's own environment.
extern char** environ;

namespace {

// Has to be a whole multiple of BLOCK: main writes the file in full blocks, then compares the
// fetched size with this exact number.
constexpr long FILE_BYTES = 4L * 1024 * 1024;
constexpr int RUNS = 3;

// Runs a program with its arguments; its exit status, -1 when it did not run.
int runProgram(const std::vector<std::string>& args, const char* out) {
  // The pointers borrow the strings in args, which outlive the spawn; the list must end in a null
  // pointer.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With a null out the child keeps the bench's own standard output.
  if (out) posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  // posix_spawn returns an error number instead of setting errno, and takes argv[0] as a path
  // without searching PATH.
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// macpartner serving root, started in the background; its pseudo-terminal.
std::string startPartner(const std::string& root, const std::string& dir, pid_t* pid) {
  // macpartner's standard output goes to this file, and its first line is taken as the name of the
  // pseudo-terminal.
  std::string ptyFile = dir + "/pty";
  std::vector<std::string> args = {std::string(ZTMAC_BIN_DIR) + "/macpartner", "--root", root,
                                   "--pty"};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, ptyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  int failed = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return "";
  // Polls up to 100 times, 50 ms apart, so about 5 seconds before giving up. The file is reopened
  // each time, and a missing or empty one just means another wait.
  for (int i = 0; i < 100; ++i) {
    std::ifstream in(ptyFile);
    std::string line;
    if (std::getline(in, line) && !line.empty()) return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

}  // namespace

int main() {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/zt-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string dir = pattern, root = dir + "/root", host = dir + "/host";
  fs::create_directories(root + "/Disk");
  fs::create_directories(host);
  {
    // The inner scope closes the stream, so the whole file is written out before macpartner
    // starts.
    std::ofstream f(root + "/Disk/big", std::ios::binary);
    std::string block(BLOCK, '\0');
    for (long at = 0; at < FILE_BYTES; at += BLOCK) {
      // Byte i of block k is (k + i) mod 256: block 3 starts 3, 4, 5, so neighbouring blocks
      // differ.
      for (int i = 0; i < BLOCK; ++i) block[i] = static_cast<char>((at / BLOCK + i) & 0xFF);
      f << block;
    }
  }
  pid_t partner = -1;
  std::string pty = startPartner(root, dir, &partner);
  if (pty.empty()) {
    std::fprintf(stderr, "macpartner did not start\n");
    return 1;
  }
  double best = 0;
  for (int run = 0; run < RUNS; ++run) {
    // A copy left by the previous run could otherwise satisfy the size check below.
    fs::remove(host + "/big");
    auto start = std::chrono::steady_clock::now();
    int status = runProgram({std::string(ZTMAC_BIN_DIR) + "/zt", "--port", pty, "--quiet", "--text",
                             "get", "Disk:big", host},
                            nullptr);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    // With ec, file_size returns the largest uintmax_t for a missing file instead of throwing, so
    // that case fails the comparison too.
    if (status != 0 || fs::file_size(host + "/big", ec) != static_cast<uintmax_t>(FILE_BYTES)) {
      std::fprintf(stderr, "zt get failed (exit %d)\n", status);
      kill(partner, SIGTERM);
      waitpid(partner, nullptr, 0);
      fs::remove_all(dir);
      return 1;
    }
    // Decimal megabytes: 4194304 bytes in 2 seconds give 2.10 MB/s.
    double rate = FILE_BYTES / 1e6 / seconds;
    if (rate > best) best = rate;
  }
  // The partner is stopped and reaped before its root is deleted, and does not run beside the
  // reference measurement.
  kill(partner, SIGTERM);
  waitpid(partner, nullptr, 0);
  fs::remove_all(dir);
  Run ideal = measureIdeal();
  if (ideal.failed) return 1;
  // Counts one BLOCK of data for each exchange, in the same decimal megabytes as best, so that the
  // two can be divided.
  double idealRate = ideal.exchanges * double(BLOCK) / 1e6 / ideal.seconds;
  std::printf("zt.get: %.2f MB/s\n", best);
  std::printf("zt.get.ideal_exchange: %.2f MB/s\n", idealRate);
  std::printf("zt.get_to_ideal: %.2f ratio\n", best / idealRate);
  return 0;
}
