// The reference of the link benchmarks: a minimal answering partner in a
// child process (paced or not), and the exchange of 512-byte answers done
// with the fewest system calls possible against it, which is what the
// pseudo-terminal itself allows here.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "link/packet.h"

namespace {

constexpr int BLOCK = 512;
constexpr double RUN_SECONDS = 2.0;

// --- The partner: answers every request at once -------------------------
//
// Paced, it behaves as the far end of a line at a given speed, each way on
// its own clock: a byte it sends is written when its ten bit times have
// passed, and a byte ZTMAC sent counts as arrived only ten bit times after
// the one before it (or after it was written, whichever is later); the
// partner acts on a byte only once it has arrived.

using Clock = std::chrono::steady_clock;

struct PeerLine {
  int fd = -1;
  Clock::duration byteTime{0};  // zero: unpaced
  uint8_t buf[8192] = {};
  int pos = 0, len = 0;
  Clock::time_point lastArrival{};
  Clock::time_point outFree{};

  int next() {
    if (pos == len) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) _exit(0);
      pos = 0;
      len = static_cast<int>(n);
      if (byteTime.count()) {
        Clock::time_point now = Clock::now();
        if (lastArrival < now) lastArrival = now;
      }
    }
    if (byteTime.count()) {
      lastArrival += byteTime;
      std::this_thread::sleep_until(lastArrival);
    }
    return buf[pos++];
  }

  void writeAll(const uint8_t* p, size_t n) {
    if (!byteTime.count()) {
      writeRaw(p, n);
      return;
    }
    Clock::time_point now = Clock::now();
    if (outFree < now) outFree = now;
    for (size_t i = 0; i < n; ++i) {
      outFree += byteTime;
      std::this_thread::sleep_until(outFree);
      writeRaw(p + i, 1);
    }
  }

  void writeRaw(const uint8_t* p, size_t n) {
    while (n > 0) {
      ssize_t w = write(fd, p, n);
      if (w <= 0) _exit(0);
      p += w;
      n -= static_cast<size_t>(w);
    }
  }
};

void writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) _exit(0);
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Answers 03h with a 512-byte block and everything else with one status
// byte; baud 0 is unpaced.
[[noreturn]] void runPeer(int fd, int baud) {
  static PeerLine line;
  line.fd = fd;
  if (baud) {
    line.byteTime = std::chrono::nanoseconds(10'000'000'000LL / baud);
    // Wake on time, as a UART's clock does: the kernel's default slack of
    // 50 microseconds would add to every byte time the partner waits out.
    prctl(PR_SET_TIMERSLACK, 1UL);
  }
  static uint8_t answer[3 + BLOCK + 64];
  for (;;) {
    while (line.next() != READY_TO_SEND) {
    }
    const uint8_t ack = ACK;
    line.writeAll(&ack, 1);
    int type = line.next();
    int n = line.next() << 8;
    n |= line.next();
    for (int i = 0; i <= n; ++i) line.next();
    const uint8_t ackReady[2] = {ACK, READY_TO_SEND};
    line.writeAll(ackReady, 2);
    while (line.next() != ACK) {
    }
    int dataLength = type == 0x03 ? BLOCK : 1;
    answer[0] = static_cast<uint8_t>(type);
    answer[1] = static_cast<uint8_t>(dataLength >> 8);
    answer[2] = static_cast<uint8_t>(dataLength & 0xFF);
    for (int i = 0; i < dataLength; ++i) answer[3 + i] = static_cast<uint8_t>(type == 0x03 ? i : 0);
    answer[3 + dataLength] = frameChecksum(answer, static_cast<uint16_t>(3 + dataLength));
    line.writeAll(answer, static_cast<size_t>(4 + dataLength));
    while (line.next() != ACK) {
    }
  }
}

double cpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec / 1e6;
}

// Read and write system calls of this process so far (syscr + syscw of
// /proc/self/io; -1 where the system does not tell).
long readWriteCalls() {
  FILE* f = std::fopen("/proc/self/io", "r");
  if (!f) return -1;
  long calls = 0, value = 0, found = 0;
  char name[32];
  while (std::fscanf(f, "%31[^:]: %ld\n", name, &value) == 2) {
    if (std::strcmp(name, "syscr") == 0 || std::strcmp(name, "syscw") == 0) {
      calls += value;
      ++found;
    }
  }
  std::fclose(f);
  return found == 2 ? calls : -1;
}

struct Run {
  long exchanges = 0;
  double seconds = 0;
  double cpu = 0;
  long calls = -1;  // read and write system calls made during the run
  int failed = 0;
};

void readExactly(int fd, uint8_t* p, int n) {
  while (n > 0) {
    ssize_t r = read(fd, p, static_cast<size_t>(n));
    if (r <= 0) return;
    p += r;
    n -= static_cast<int>(r);
  }
}

// The same exchange of 512-byte answers done with the fewest system calls
// possible (blocking reads of known lengths, one write per handshake step),
// against the same partner: what the pseudo-terminal itself allows here.
Run measureIdeal() {
  Run r;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    r.failed = 1;
    return r;
  }
  int fd = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios t;
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  pid_t child = fork();
  if (child == 0) runPeer(master, 0);
  static const uint8_t request[4] = {0x03, 0x00, 0x00, 0xFC};
  static uint8_t in[3 + BLOCK + 1];
  const uint8_t rts = READY_TO_SEND, ack = ACK;
  auto start = std::chrono::steady_clock::now();
  double cpuStart = cpuSeconds();
  long callsStart = readWriteCalls();
  while (r.seconds < RUN_SECONDS) {
    writeAll(fd, &rts, 1);
    readExactly(fd, in, 1);
    writeAll(fd, request, 4);
    readExactly(fd, in, 2);
    writeAll(fd, &ack, 1);
    readExactly(fd, in, 3 + BLOCK + 1);
    writeAll(fd, &ack, 1);
    ++r.exchanges;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  r.cpu = cpuSeconds() - cpuStart;
  long callsEnd = readWriteCalls();
  if (callsStart >= 0 && callsEnd >= 0) r.calls = callsEnd - callsStart;
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  close(fd);
  close(master);
  return r;
}

}  // namespace
