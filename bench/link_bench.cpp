// bench-links: link
// The packet exchange over an unpaced pseudo-terminal against a minimal
// answering partner in a child process: 512-byte answers (as file reads
// travel), 512-byte requests (as file writes travel) and empty requests.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "link/packet.h"
#include "link/serial.h"
#include "platform/uart.h"

namespace {

constexpr int BLOCK = 512;
constexpr double RUN_SECONDS = 2.0;

// --- The partner: answers every request at once -------------------------

struct PeerInput {
  int fd = -1;
  uint8_t buf[8192] = {};
  int pos = 0, len = 0;
  int next() {
    if (pos == len) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) _exit(0);
      pos = 0;
      len = static_cast<int>(n);
    }
    return buf[pos++];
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

[[noreturn]] void runPeer(int fd) {
  static PeerInput in;
  in.fd = fd;
  static uint8_t answer[3 + BLOCK + 64];
  for (;;) {
    while (in.next() != READY_TO_SEND) {
    }
    const uint8_t ack = ACK;
    writeAll(fd, &ack, 1);
    int type = in.next();
    int n = in.next() << 8;
    n |= in.next();
    for (int i = 0; i <= n; ++i) in.next();
    const uint8_t ackReady[2] = {ACK, READY_TO_SEND};
    writeAll(fd, ackReady, 2);
    while (in.next() != ACK) {
    }
    int dataLength = type == 0x03 ? BLOCK : 1;
    answer[0] = static_cast<uint8_t>(type);
    answer[1] = static_cast<uint8_t>(dataLength >> 8);
    answer[2] = static_cast<uint8_t>(dataLength & 0xFF);
    for (int i = 0; i < dataLength; ++i) answer[3 + i] = static_cast<uint8_t>(type == 0x03 ? i : 0);
    answer[3 + dataLength] = frameChecksum(answer, static_cast<uint16_t>(3 + dataLength));
    writeAll(fd, answer, static_cast<size_t>(4 + dataLength));
    while (in.next() != ACK) {
    }
  }
}

double cpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

struct Run {
  long exchanges = 0;
  double seconds = 0;
  double cpu = 0;
  int failed = 0;
};

// Exchanges the request built by fill for RUN_SECONDS.
Run measure(uint8_t type, uint16_t dataLength) {
  Run r;
  setRequest(type, dataLength);
  for (int i = 0; i < dataLength; ++i) requestFrame.data[i] = static_cast<uint8_t>(i);
  auto start = std::chrono::steady_clock::now();
  double cpuStart = cpuSeconds();
  for (;;) {
    if (!exchange()) {
      r.failed = 1;
      break;
    }
    ++r.exchanges;
    if ((r.exchanges & 63) == 0) {
      r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (r.seconds >= RUN_SECONDS) break;
    }
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpu = cpuSeconds() - cpuStart;
  return r;
}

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
  if (child == 0) runPeer(master);
  static const uint8_t request[4] = {0x03, 0x00, 0x00, 0xFC};
  static uint8_t in[3 + BLOCK + 1];
  const uint8_t rts = READY_TO_SEND, ack = ACK;
  auto start = std::chrono::steady_clock::now();
  double cpuStart = cpuSeconds();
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
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  close(fd);
  close(master);
  return r;
}

}  // namespace

int main() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("pseudo-terminal");
    return 1;
  }
  setenv("ZTMAC_COM1", ptsname(master), 1);
  setenv("ZTMAC_COM2", "/nonexistent/ztmac-com2", 1);
  uartReset();
  serialPort.portIndex = 0;
  if (openPortPolled(8, LINE_8N1) == 0) {
    std::fprintf(stderr, "cannot open %s\n", ptsname(master));
    return 1;
  }
  enableReceiveInterrupt();
  pid_t child = fork();
  if (child == 0) runPeer(master);

  Run down = measure(0x03, 0);
  Run up = measure(0x04, BLOCK);
  Run small = measure(0x08, 0);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  Run ideal = measureIdeal();
  if (down.failed || up.failed || small.failed || ideal.failed) {
    std::fprintf(stderr, "an exchange failed (resultCode %d)\n", resultCode);
    return 1;
  }
  double downMB = down.exchanges * double(BLOCK) / 1e6;
  double upMB = up.exchanges * double(BLOCK) / 1e6;
  std::printf("link.unpaced: %.2f MB/s\n", downMB / down.seconds);
  std::printf("link.unpaced.upload: %.2f MB/s\n", upMB / up.seconds);
  std::printf("link.blocks_per_second: %.0f blocks/s\n", down.exchanges / down.seconds);
  std::printf("link.requests_per_second: %.0f requests/s\n", small.exchanges / small.seconds);
  std::printf("link.cpu_per_megabyte: %.1f ms/MB\n", 1000.0 * down.cpu / downMB);
  std::printf("link.cpu_per_megabyte.upload: %.1f ms/MB\n", 1000.0 * up.cpu / upMB);
  double idealMB = ideal.exchanges * double(BLOCK) / 1e6;
  std::printf("link.ideal_exchange: %.2f MB/s\n", idealMB / ideal.seconds);
  std::printf("link.ideal_exchange.cpu_per_megabyte: %.1f ms/MB\n", 1000.0 * ideal.cpu / idealMB);
  std::printf("link.unpaced_to_ideal: %.2f ratio\n", (downMB / down.seconds) / (idealMB / ideal.seconds));
  return 0;
}
