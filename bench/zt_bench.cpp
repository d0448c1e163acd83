// bench-links: link
// zt get of a 4 MB file from the real macpartner over an unpaced
// pseudo-terminal (the whole program: start-up, link check, listing and the
// transfer), beside the link's reference exchange measured in the same run.
// Then the cost of a file when there are many: zt get and zt put of 100
// files of 10 KB in one command each, unpaced and paced at 57600 baud, in
// milliseconds a file, beside lrzsz's sz sending the same 100 files to rz
// over the same kinds of line (timed to sz's exit, as the transfer
// benchmark times it). The paced runs take about three minutes each.
#include <spawn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ptyline.h"
#include "reference_exchange.h"

namespace fs = std::filesystem;

// POSIX leaves this declaration to the program. Both spawns below pass it on, so the children run
// with the bench's own environment.
extern char** environ;

namespace {

constexpr long FILE_BYTES = 4L * 1024 * 1024;
constexpr int RUNS = 3;
constexpr int MANY_FILES = 100;
constexpr int MANY_BYTES = 10 * 1024;
constexpr int PACED_BAUD = 57600;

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
std::string startPartner(const std::string& root, const std::string& dir, pid_t* pid,
                         int paced = 0) {
  std::string ptyFile = dir + "/pty";
  std::vector<std::string> args = {std::string(ZTMAC_BIN_DIR) + "/macpartner", "--root", root,
                                   "--pty"};
  if (paced) {
    args.push_back("--pace");
    args.push_back("--baud");
    args.push_back(std::to_string(PACED_BAUD));
  }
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
  for (int i = 0; i < 100; ++i) {
    std::ifstream in(ptyFile);
    std::string line;
    if (std::getline(in, line) && !line.empty()) return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// MANY_FILES files of MANY_BYTES in dir, named f1, f2...
void writeMany(const std::string& dir, unsigned seed) {
  fs::create_directories(dir);
  for (int i = 1; i <= MANY_FILES; ++i) {
    std::ofstream f(dir + "/f" + std::to_string(i), std::ios::binary);
    for (int b = 0; b < MANY_BYTES; ++b) f.put(static_cast<char>((b * 31 + i * 7 + seed) & 0xFF));
  }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// zt get of every file of Disk:Many and zt put of as many into Disk:Up, on
// a partner paced or not; milliseconds a file, 0 when a run failed.
void ztMany(const std::string& dir, int paced, double* getMs, double* putMs) {
  std::string root = dir + "/many-root", host = dir + "/many-host";
  fs::remove_all(root);
  fs::remove_all(host);
  writeMany(root + "/Disk/Many", 0);
  writeMany(host + "/up", 1);
  fs::create_directories(root + "/Disk/Up");
  fs::create_directories(host + "/down");
  pid_t partner = -1;
  std::string pty = startPartner(root, dir, &partner, paced);
  *getMs = *putMs = 0;
  if (pty.empty()) return;
  std::string zt = std::string(ZTMAC_BIN_DIR) + "/zt";
  std::vector<std::string> get = {zt, "--port", pty, "--quiet", "--text", "get"};
  std::vector<std::string> put = {zt, "--port", pty, "--quiet", "--text", "put"};
  for (int i = 1; i <= MANY_FILES; ++i) {
    get.push_back("Disk:Many:f" + std::to_string(i));
    put.push_back(host + "/up/f" + std::to_string(i));
  }
  get.push_back(host + "/down");
  put.push_back("Disk:Up");
  auto start = std::chrono::steady_clock::now();
  if (runProgram(get, nullptr) == 0) *getMs = secondsSince(start) * 1000 / MANY_FILES;
  start = std::chrono::steady_clock::now();
  if (runProgram(put, nullptr) == 0) *putMs = secondsSince(start) * 1000 / MANY_FILES;
  kill(partner, SIGTERM);
  waitpid(partner, nullptr, 0);
}

// sz sends MANY_FILES files to rz over a relay, paced or not; milliseconds
// a file, 0 when sz failed or a file did not arrive whole.
double zmodemMany(const std::string& dir, int paced) {
  std::string from = dir + "/zfrom", to = dir + "/zto";
  fs::remove_all(from);
  fs::remove_all(to);
  writeMany(from, 2);
  fs::create_directories(to);
  int m1, s1, m2, s2;
  if (!openPtyPair(&m1, &s1) || !openPtyPair(&m2, &s2)) return 0;
  int baud = paced ? PACED_BAUD : 0;
  std::atomic<int> stop{0};
  std::thread there(relay, m1, m2, baud, &stop), back(relay, m2, m1, baud, &stop);
  std::vector<std::string> sz = {"sz", "-q"};
  for (int i = 1; i <= MANY_FILES; ++i) sz.push_back("f" + std::to_string(i));
  auto start = std::chrono::steady_clock::now();
  pid_t receiver = spawnOn({"rz", "-y", "-q"}, s2, to);
  pid_t sender = spawnOn(sz, s1, from);
  int status = 0;
  waitpid(sender, &status, 0);
  double ms = secondsSince(start) * 1000 / MANY_FILES;
  int whole = 1;
  std::error_code ec;
  for (int i = 1; i <= MANY_FILES; ++i)
    whole = whole && fs::file_size(to + "/f" + std::to_string(i), ec) == MANY_BYTES;
  if (waitpid(receiver, nullptr, WNOHANG) == 0) {
    kill(receiver, SIGTERM);
    waitpid(receiver, nullptr, 0);
  }
  stop = 1;
  there.join();
  back.join();
  for (int fd : {m1, s1, m2, s2}) close(fd);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && whole ? ms : 0;
}

void printMany(const std::string& dir) {
  int zmodem = std::system("command -v sz >/dev/null 2>&1 && command -v rz >/dev/null 2>&1") == 0;
  for (int paced = 0; paced < 2; ++paced) {
    const char* line = paced ? ".paced57600" : "";
    double getMs, putMs;
    ztMany(dir, paced, &getMs, &putMs);
    std::printf("zt.files.get%s: %.1f ms/file\n", line, getMs);
    std::printf("zt.files.put%s: %.1f ms/file\n", line, putMs);
    if (!zmodem) continue;
    double z = zmodemMany(dir, paced);
    std::printf("zmodem.files%s: %.1f ms/file\n", line, z);
    if (z > 0) {
      std::printf("zt.files.get_to_zmodem%s: %.2f ratio\n", line, getMs / z);
      std::printf("zt.files.put_to_zmodem%s: %.2f ratio\n", line, putMs / z);
    }
  }
}

}  // namespace

int main() {
  char pattern[] = "/tmp/zt-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string dir = pattern, root = dir + "/root", host = dir + "/host";
  fs::create_directories(root + "/Disk");
  fs::create_directories(host);
  {
    std::ofstream f(root + "/Disk/big", std::ios::binary);
    std::string block(BLOCK, '\0');
    for (long at = 0; at < FILE_BYTES; at += BLOCK) {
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
    fs::remove(host + "/big");
    auto start = std::chrono::steady_clock::now();
    int status = runProgram({std::string(ZTMAC_BIN_DIR) + "/zt", "--port", pty, "--quiet", "--text",
                             "get", "Disk:big", host},
                            nullptr);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    if (status != 0 || fs::file_size(host + "/big", ec) != static_cast<uintmax_t>(FILE_BYTES)) {
      std::fprintf(stderr, "zt get failed (exit %d)\n", status);
      kill(partner, SIGTERM);
      waitpid(partner, nullptr, 0);
      fs::remove_all(dir);
      return 1;
    }
    double rate = FILE_BYTES / 1e6 / seconds;
    if (rate > best) best = rate;
  }
  kill(partner, SIGTERM);
  waitpid(partner, nullptr, 0);
  fs::remove_all(dir);
  Run ideal = measureIdeal();
  if (ideal.failed) return 1;
  double idealRate = ideal.exchanges * double(BLOCK) / 1e6 / ideal.seconds;
  std::printf("zt.get: %.2f MB/s\n", best);
  std::printf("zt.get.ideal_exchange: %.2f MB/s\n", idealRate);
  std::printf("zt.get_to_ideal: %.2f ratio\n", best / idealRate);
  char many[] = "/tmp/zt-bench-many-XXXXXX";
  if (!mkdtemp(many)) return 1;
  printMany(many);
  fs::remove_all(many);
  return 0;
}
