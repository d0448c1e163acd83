// bench-links: platform
// ztmac left idle on its main screen: the processor time it takes and how
// often it wakes, with the PC pane active and with the Macintosh pane
// active (where it probes the link every 3 seconds). ztmac runs on a
// pseudo-terminal of 80 x 25 as its terminal, with COM1 on a second
// pseudo-terminal that nothing answers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int IDLE_SECONDS = 9;  // three probe periods

using Clock = std::chrono::steady_clock;

int openMaster(std::string* slaveName) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  *slaveName = ptsname(master);
  return master;
}

// Reads what ztmac writes for up to ms milliseconds (it must never block on a
// full terminal); 1 once text has appeared in the output since the start.
int drain(int master, int ms, std::string* seen, const char* text) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (left <= 0) break;
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen->append(buf, static_cast<size_t>(n));
    if (seen->size() > 65536) seen->erase(0, seen->size() - 4096);
    if (text != nullptr && seen->find(text) != std::string::npos) return 1;
  }
  return text == nullptr || seen->find(text) != std::string::npos;
}

// Processor time (ticks) and voluntary context switches of a process.
void usage(pid_t pid, long* ticks, long* wakeups) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  *ticks = *wakeups = 0;
  if (f == nullptr) return;
  char line[1024];
  if (std::fgets(line, sizeof line, f) != nullptr) {
    const char* p = std::strrchr(line, ')');
    long utime = 0, stime = 0;
    // Fields after the name: state is 3; utime 14, stime 15.
    if (p != nullptr && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld",
                                    &utime, &stime) == 2) {
      *ticks = utime + stime;
    }
  }
  std::fclose(f);
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  f = std::fopen(path, "r");
  if (f == nullptr) return;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "voluntary_ctxt_switches:", 24) == 0) *wakeups = std::atol(line + 24);
  }
  std::fclose(f);
}

void measure(const char* name, pid_t pid, int master, std::string* seen) {
  long ticks0, wakes0, ticks1, wakes1;
  usage(pid, &ticks0, &wakes0);
  auto start = Clock::now();
  drain(master, IDLE_SECONDS * 1000, seen, nullptr);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  usage(pid, &ticks1, &wakes1);
  double cpu = 100.0 * static_cast<double>(ticks1 - ticks0) /
               static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
  std::printf("idle.%s.cpu: %.2f %%\n", name, cpu);
  std::printf("idle.%s.wakeups: %.1f /s\n", name, static_cast<double>(wakes1 - wakes0) / seconds);
}

}  // namespace

int main() {
  std::string terminalName, lineName;
  int terminal = openMaster(&terminalName);
  int line = openMaster(&lineName);
  if (terminal < 0 || line < 0) {
    std::fprintf(stderr, "idle_bench: no pseudo-terminal\n");
    return 1;
  }
  int lineSlave = open(lineName.c_str(), O_RDWR | O_NOCTTY);  // keeps COM1 open
  char work[] = "/tmp/ztmac-idle-XXXXXX";
  if (mkdtemp(work) == nullptr) return 1;
  winsize size = {25, 80, 0, 0};
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int slave = open(terminalName.c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (chdir(work) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("ZTMAC_COM1", lineName.c_str(), 1);
    setenv("ZTMAC_COM2", "/nonexistent/ztmac-com2", 1);
    const char* program = ZTMAC_BIN_DIR "/ztmac";
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  if (!drain(terminal, 10000, &seen, "CMDS:")) {
    std::fprintf(stderr, "idle_bench: ztmac did not show its screen\n");
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 1;
  }
  drain(terminal, 500, &seen, nullptr);
  measure("pc_pane", child, terminal, &seen);
  const char right[] = "\033OC";  // Right arrow (keypad mode): the Macintosh pane
  if (write(terminal, right, sizeof right - 1) < 0) return 1;
  drain(terminal, 500, &seen, nullptr);
  measure("mac_pane", child, terminal, &seen);
  kill(child, SIGTERM);
  drain(terminal, 300, &seen, nullptr);
  waitpid(child, nullptr, 0);
  close(lineSlave);
  close(line);
  close(terminal);
  rmdir(work);
  return 0;
}
