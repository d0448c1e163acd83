// The lines of the benchmarks that run other programs: a pair of
// pseudo-terminals joined by a relay (paced at a baud rate, or unpaced), and
// a program started on one end, as lrzsz's sz and rz are.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

inline void makeRaw(int fd) {
  termios t;
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}

// Copies bytes between two descriptors until either closes, at the line
// speed when baud is set (each direction on its own clock). Paced, the line
// is a clock as macpartner's is: while the sender keeps it busy each byte
// is due one byte time after the one before, and a late wake-up writes
// every byte due by then at once, so the relay's own scheduling costs no
// line time.
inline void relay(int from, int to, int baud, std::atomic<int>* stop) {
  if (baud) prctl(PR_SET_TIMERSLACK, 1UL);
  uint8_t buf[4096];
  auto byteTime = std::chrono::nanoseconds(baud ? 10'000'000'000LL / baud : 0);
  std::chrono::steady_clock::time_point free = std::chrono::steady_clock::now();
  while (!*stop) {
    pollfd p = {from, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(from, buf, sizeof buf);
    if (n <= 0) return;
    if (!baud) {
      if (write(to, buf, 1) != 1) return;
      if (write(to, buf + 1, static_cast<size_t>(n - 1)) != n - 1) return;
      continue;
    }
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    if (free < now) free = now;  // the line stood idle until these bytes came
    ssize_t sent = 0;
    while (sent < n) {
      std::this_thread::sleep_until(free + byteTime);
      now = std::chrono::steady_clock::now();
      ssize_t due = sent;
      while (due < n && free + byteTime <= now) {
        free += byteTime;
        ++due;
      }
      if (write(to, buf + sent, static_cast<size_t>(due - sent)) != due - sent) return;
      sent = due;
    }
  }
}

inline pid_t spawnOn(const std::vector<std::string>& args, int fd,
                     const std::filesystem::path& cwd) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    dup2(fd, 0);
    dup2(fd, 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

inline int openPtyPair(int* master, int* slave) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) return 0;
  *slave = open(ptsname(*master), O_RDWR | O_NOCTTY);
  makeRaw(*slave);
  return *slave >= 0;
}
