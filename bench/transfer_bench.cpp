// bench-links: copy
// A copy of a file each way against the real macpartner over a
// pseudo-terminal, unpaced (4 MB) and paced at 57600 baud (256 KB), through
// the whole copy path (copyNamedFile with ztmac's hooks on the headless
// screen); the unpaced figures also as a ratio to the ideal exchange of
// 512-byte blocks on the same kind of pseudo-terminal, measured in the same
// run. Beside them lrzsz's sz and rz (ZMODEM) with the same files over the
// same kinds of line, when installed, timed from the start to sz's exit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "copy/copyone.h"
#include "copy/copyscreen.h"
#include "core/settings.h"
#include "core/state.h"
#include "link/packet.h"
#include "link/requests.h"
#include "link/serial.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/uart.h"
#include "ptyline.h"
#include "reference_exchange.h"
#include "screen/textscreen.h"

extern char** environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t UNPACED_BYTES = 4u << 20;
constexpr uint32_t PACED_BYTES = 256u << 10;
constexpr int PACED_BAUD = 57600;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The ideal exchange, measured as the link benchmark measures it
// (reference_exchange.h), in bytes per second.
double idealBytesPerSecond() {
  Run r = measureIdeal();
  return r.failed || r.seconds <= 0 ? 0 : r.exchanges * double(BLOCK) / r.seconds;
}

// --- ZTMAC against macpartner ---------------------------------------------

struct Bench {
  fs::path dir, root, pc;
  pid_t partner = -1;
};

// The byte at offset i of every file the benchmark writes.
char patternByte(uint32_t i) { return static_cast<char>(i * 2654435761u >> 24); }

void writeFile(const fs::path& p, uint32_t size) {
  std::string s(size, '\0');
  for (uint32_t i = 0; i < size; ++i) s[i] = patternByte(i);
  std::ofstream(p, std::ios::binary) << s;
}

// Starts macpartner on a new pseudo-terminal and links COM1 to it.
int startPartner(Bench* b, const std::vector<std::string>& extra) {
  int out[2];
  if (pipe(out) != 0) return 0;
  std::string program = std::string(ZTMAC_BIN_DIR) + "/macpartner";
  std::vector<std::string> args = {program, "--root", b->root.string(), "--pty"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  int failed = posix_spawn(&b->partner, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (failed) return 0;
  std::string line;
  char c;
  pollfd p = {out[0], POLLIN, 0};
  while (poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  setenv("ZTMAC_COM1", line.c_str(), 1);
  setenv("ZTMAC_COM2", "/nonexistent/ztmac-com2", 1);
  uartReset();
  serialPort.portIndex = 0;
  serialPort.ringTail = 0;
  if (!openPortPolled(8, LINE_8N1)) return 0;
  enableReceiveInterrupt();
  return changeMacFolder("Disk:");
}

void stopPartner(Bench* b) {
  if (b->partner > 0) {
    kill(b->partner, SIGTERM);
    waitpid(b->partner, nullptr, 0);
  }
  b->partner = -1;
  uartReset();
}

// Sends SEND.BIN and receives Recv through the copy engine; bytes per
// second each way (0 when a copy failed).
void copyBothWays(Bench* b, uint32_t size, double* send, double* receive) {
  writeFile(b->pc / "SEND.BIN", size);
  writeFile(b->root / "Disk" / "Recv", size);
  static PcEntry entry;
  std::memset(&entry, 0, sizeof entry);
  entry.size = size;
  std::strcpy(entry.name, "SEND.BIN");
  currentPcEntry = &entry;
  activePane = PC_PANE;
  Clock::time_point start = Clock::now();
  int sent = copyNamedFile("SEND.BIN", "SEND.BIN", size, 0, 0, 1);
  *send = sent ? size / since(start) : 0;
  if (!sent) std::fprintf(stderr, "send failed: resultCode %d\n", resultCode);
  activePane = MAC_PANE;
  start = Clock::now();
  int received = copyNamedFile("Recv", "RECV", size, 0, 0, 0);
  *receive = received ? size / since(start) : 0;
  if (!received) std::fprintf(stderr, "receive failed: resultCode %d\n", resultCode);
  fs::remove(b->pc / "RECV");
  fs::remove(b->root / "Disk" / "SEND.BIN");
}

// --- lrzsz over the same kinds of line ------------------------------------

// Whether the file at path holds exactly the bytes writeFile gives for size.
bool sameAsWritten(const fs::path& path, uint32_t size) {
  std::ifstream in(path, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (got.size() != size) return false;
  for (uint32_t i = 0; i < size; ++i)
    if (got[i] != patternByte(i)) return false;
  return true;
}

// sz sends a file of size bytes to rz, each on a pseudo-terminal, joined by
// a relay (paced when baud is set). Timed to sz's exit: sz ends only after
// rz has answered its end of session, so the file is whole by then. rz
// itself then waits for sz's last "OO", which the pseudo-terminal may drop
// as sz closes it, and gives up 10 to 30 s later; that wait is no part of
// the transfer, so rz is ended once the file is checked. Bytes per second,
// 0 when sz failed or the file did not arrive whole.
double zmodem(const fs::path& dir, uint32_t size, int baud) {
  fs::path from = dir / "zfrom", to = dir / "zto";
  fs::create_directories(from);
  fs::remove_all(to);
  fs::create_directories(to);
  writeFile(from / "file.bin", size);
  int m1, s1, m2, s2;
  if (!openPtyPair(&m1, &s1) || !openPtyPair(&m2, &s2)) return 0;
  std::atomic<int> stop{0};
  std::thread there(relay, m1, m2, baud, &stop), back(relay, m2, m1, baud, &stop);
  Clock::time_point start = Clock::now();
  pid_t receiver = spawnOn({"rz", "-y", "-q"}, s2, to);
  pid_t sender = spawnOn({"sz", "-q", "file.bin"}, s1, from);
  int status = 0;
  waitpid(sender, &status, 0);
  double seconds = since(start);
  bool whole = sameAsWritten(to / "file.bin", size);
  if (waitpid(receiver, nullptr, WNOHANG) == 0) {
    kill(receiver, SIGTERM);
    waitpid(receiver, nullptr, 0);
  }
  stop = 1;
  there.join();
  back.join();
  for (int fd : {m1, s1, m2, s2}) close(fd);
  return status == 0 && whole ? size / seconds : 0;
}

int haveLrzsz() {
  return system("command -v sz >/dev/null 2>&1 && command -v rz >/dev/null 2>&1") == 0;
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  Bench b;
  char pattern[] = "/tmp/ztmac-transfer-bench-XXXXXX";
  b.dir = mkdtemp(pattern);
  b.root = b.dir / "root";
  b.pc = b.dir / "pc";
  fs::create_directories(b.root / "Disk");
  fs::create_directories(b.pc);
  fs::current_path(b.pc);
  dosInitDrives();
  headlessBegin();
  detectVideo();
  if (!allocateBuffers()) return 1;
  settingsFactoryValues(&settings);
  setTeletypeCopyHooks();

  double send = 0, receive = 0, pacedSend = 0, pacedReceive = 0;
  if (!startPartner(&b, {})) {
    std::fprintf(stderr, "macpartner did not answer\n");
    return 1;
  }
  copyBothWays(&b, UNPACED_BYTES, &send, &receive);
  stopPartner(&b);
  double ideal = idealBytesPerSecond();
  if (!startPartner(&b, {"--pace", "--baud", std::to_string(PACED_BAUD)})) return 1;
  copyBothWays(&b, PACED_BYTES, &pacedSend, &pacedReceive);
  stopPartner(&b);

  // What the protocol allows at 57600 baud: 5,760 bytes a second, of which
  // 512 of every 527 are file data.
  const double limit = PACED_BAUD / 10.0 * BLOCK / 527;
  std::printf("transfer.unpaced.send: %.2f MB/s\n", send / 1e6);
  std::printf("transfer.unpaced.receive: %.2f MB/s\n", receive / 1e6);
  std::printf("transfer.ideal_exchange: %.2f MB/s\n", ideal / 1e6);
  std::printf("transfer.unpaced.send_to_ideal: %.2f ratio\n", ideal > 0 ? send / ideal : 0);
  std::printf("transfer.unpaced.receive_to_ideal: %.2f ratio\n", ideal > 0 ? receive / ideal : 0);
  std::printf("transfer.paced57600.send: %.1f %%\n", 100.0 * pacedSend / limit);
  std::printf("transfer.paced57600.receive: %.1f %%\n", 100.0 * pacedReceive / limit);
  if (haveLrzsz()) {
    double z = zmodem(b.dir, UNPACED_BYTES, 0);
    double zPaced = zmodem(b.dir, PACED_BYTES, PACED_BAUD);
    std::printf("zmodem.unpaced: %.2f MB/s\n", z / 1e6);
    std::printf("zmodem.paced57600: %.1f %%\n", 100.0 * zPaced / limit);
    std::printf("transfer.unpaced.receive_to_zmodem: %.2f ratio\n", z > 0 ? receive / z : 0);
    std::printf("transfer.paced57600.receive_to_zmodem: %.2f ratio\n",
                zPaced > 0 ? pacedReceive / zPaced : 0);
  } else {
    std::fprintf(stderr, "lrzsz (sz, rz) is not installed: no ZMODEM figures\n");
  }
  fs::current_path("/");
  fs::remove_all(b.dir);
  return 0;
}
