// bench-links: platform
// What zt --verify costs and what it buys. The cost: zt get and put of a
// 4 MB file from the real macpartner over an unpaced pseudo-terminal, with
// and without --verify (best of 3 each). What it buys: files of 1 MiB
// received through linkrelay at a bit-error rate of 1e-5 (seeded), counted
// as they arrive changed with exit 0, without and with --verify. The number
// of files is ZTMAC_BENCH_FILES (150 unless set).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr long COST_BYTES = 4L * 1024 * 1024;
constexpr long RESIDUAL_BYTES = 1L * 1024 * 1024;
constexpr int RUNS = 3;
constexpr const char* BIT_ERROR_RATE = "1e-5";

std::string program(const char* name) { return std::string(ZTMAC_BIN_DIR) + "/" + name; }

// Starts a program with its standard output in outFile; its pid, -1 if not.
pid_t start(const std::vector<std::string>& args, const std::string& outFile) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

int finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  finish(pid);
}

// The first line of a file a program writes, within 5 s.
std::string firstLine(const std::string& path) {
  for (int i = 0; i < 100; ++i) {
    std::ifstream in(path);
    std::string line;
    if (std::getline(in, line) && !line.empty()) return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

void writeRandom(const std::string& path, long bytes, unsigned seed) {
  std::mt19937 r(seed);
  std::string s(static_cast<size_t>(bytes), '\0');
  for (char& c : s) c = static_cast<char>(r());
  std::ofstream(path, std::ios::binary) << s;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// zt with the arguments; exit status, and the seconds it took.
int zt(const std::vector<std::string>& args, const std::string& dir, double* seconds) {
  std::vector<std::string> all = {program("zt"), "--quiet"};
  all.insert(all.end(), args.begin(), args.end());
  auto begin = std::chrono::steady_clock::now();
  pid_t pid = start(all, dir + "/zt.out");
  int status = pid > 0 ? finish(pid) : -1;
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return status;
}

// The best time of RUNS copies; 0 when one failed or arrived changed.
double bestTime(const std::vector<std::string>& args, const std::string& dir,
                const std::string& source, const std::string& target) {
  double best = 0;
  for (int run = 0; run < RUNS; ++run) {
    fs::remove(target);
    double seconds = 0;
    if (zt(args, dir, &seconds) != 0 || readAll(target) != readAll(source)) return 0;
    if (best == 0 || seconds < best) best = seconds;
  }
  return best;
}

int measureCost(const std::string& dir, const std::string& pty) {
  const std::string mac = dir + "/root/Disk/big", host = dir + "/host/big";
  writeRandom(mac, COST_BYTES, 1);
  writeRandom(dir + "/host/up", COST_BYTES, 2);
  double get =
      bestTime({"--port", pty, "--text", "get", "Disk:big", dir + "/host"}, dir, mac, host);
  double getVerified = bestTime(
      {"--port", pty, "--text", "--verify", "get", "Disk:big", dir + "/host"}, dir, mac, host);
  double put = bestTime({"--port", pty, "--text", "put", dir + "/host/up", "Disk"}, dir,
                        dir + "/host/up", dir + "/root/Disk/up");
  double putVerified =
      bestTime({"--port", pty, "--text", "--verify", "put", dir + "/host/up", "Disk"}, dir,
               dir + "/host/up", dir + "/root/Disk/up");
  if (get == 0 || getVerified == 0 || put == 0 || putVerified == 0) {
    std::fprintf(stderr, "a copy failed\n");
    return 0;
  }
  std::printf("verify.get_plain: %.2f MB/s\n", COST_BYTES / 1e6 / get);
  std::printf("verify.get_verified: %.2f MB/s\n", COST_BYTES / 1e6 / getVerified);
  std::printf("verify.get_cost: %.2f time ratio\n", getVerified / get);
  std::printf("verify.put_plain: %.2f MB/s\n", COST_BYTES / 1e6 / put);
  std::printf("verify.put_verified: %.2f MB/s\n", COST_BYTES / 1e6 / putVerified);
  std::printf("verify.put_cost: %.2f time ratio\n", putVerified / put);
  return 1;
}

// Files received through the relay: how many arrived changed with exit 0,
// and how many failed with their message.
void measureResidual(const std::string& dir, const std::string& pty, int files, int verify) {
  const std::string relayOut = dir + "/relay.out";
  pid_t relay = start({program("linkrelay"), "--partner", pty, "--seed", verify ? "11" : "10",
                       "--ber", BIT_ERROR_RATE},
                      relayOut);
  std::string line = firstLine(relayOut);
  if (line.empty()) {
    std::fprintf(stderr, "linkrelay did not start\n");
    stop(relay);
    return;
  }
  int changed = 0, failed = 0;
  double seconds = 0, total = 0;
  for (int i = 0; i < files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "r%d", i);
    writeRandom(dir + "/root/Disk/" + name, RESIDUAL_BYTES, 100 + i);
    std::vector<std::string> args = {
        "--port", line, "--text", "get", std::string("Disk:") + name, dir + "/host"};
    if (verify) args.insert(args.begin(), "--verify");
    int status = zt(args, dir, &seconds);
    total += seconds;
    if (status != 0) {
      ++failed;
    } else if (readAll(dir + "/host/" + name) != readAll(dir + "/root/Disk/" + name)) {
      ++changed;
    }
    fs::remove(dir + "/host/" + name);
    fs::remove(dir + "/root/Disk/" + name);
  }
  stop(relay);
  const char* form = verify ? "verified" : "unverified";
  std::printf("residual.%s_changed_exit0: %d of %d files\n", form, changed, files);
  std::printf("residual.%s_failed: %d of %d files\n", form, failed, files);
  std::printf("residual.%s_time: %.1f s\n", form, total);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/verify-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  fs::create_directories(dir + "/root/Disk");
  fs::create_directories(dir + "/host");
  pid_t partner = start({program("macpartner"), "--root", dir + "/root", "--pty"}, dir + "/pty");
  std::string pty = firstLine(dir + "/pty");
  int ok = !pty.empty() && measureCost(dir, pty);
  const char* count = std::getenv("ZTMAC_BENCH_FILES");
  int files = count ? std::atoi(count) : 150;
  if (ok && files > 0) {
    std::printf("residual.bit_error_rate: %s per bit, files of %ld bytes\n", BIT_ERROR_RATE,
                RESIDUAL_BYTES);
    measureResidual(dir, pty, files, 0);
    measureResidual(dir, pty, files, 1);
  }
  stop(partner);
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
