// bench-links: link
// The packet exchange over a pseudo-terminal against a minimal answering
// partner in a child process: 512-byte answers (as file reads travel),
// 512-byte requests (as file writes travel) and empty requests, unpaced and
// with the partner pacing the line at 57600 baud both ways.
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

#include "core/state.h"
#include "link/packet.h"
#include "link/serial.h"
#include "platform/uart.h"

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
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

struct Run {
  long exchanges = 0;
  double seconds = 0;
  double cpu = 0;
  int failed = 0;
};

// Exchanges a request of type with dataLength bytes for seconds.
Run measure(uint8_t type, uint16_t dataLength, double seconds = RUN_SECONDS) {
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
      if (r.seconds >= seconds) break;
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
  if (child == 0) runPeer(master, 0);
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


// Opens COM1 on a new pseudo-terminal at 57600 baud with a partner pacing
// at baud (0: unpaced). The partner's process id, or -1.
pid_t startLink(int baud) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("pseudo-terminal");
    return -1;
  }
  setenv("ZTMAC_COM1", ptsname(master), 1);
  setenv("ZTMAC_COM2", "/nonexistent/ztmac-com2", 1);
  uartReset();
  serialPort.portIndex = 0;
  if (openPortPolled(8, LINE_8N1) == 0) {
    std::fprintf(stderr, "cannot open %s\n", ptsname(master));
    return -1;
  }
  enableReceiveInterrupt();
  pid_t child = fork();
  if (child == 0) runPeer(master, baud);
  close(master);
  return child;
}

void stopLink(pid_t child) {
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  uartReset();
}

constexpr int PACED_BAUD = 57600;
constexpr double PACED_SECONDS = 4.0;

// What the protocol allows at PACED_BAUD: data bytes per second when the
// line carries nothing but an exchange's lineBytes, one after the other.
double protocolLimit(int lineBytes) { return PACED_BAUD / 10.0 * BLOCK / lineBytes; }

}  // namespace

int main() {
  pid_t child = startLink(0);
  if (child < 0) return 1;
  Run down = measure(0x03, 0);
  Run up = measure(0x04, BLOCK);
  Run small = measure(0x08, 0);
  stopLink(child);
  Run ideal = measureIdeal();

  child = startLink(PACED_BAUD);
  if (child < 0) return 1;
  Run pacedDown = measure(0x03, 0, PACED_SECONDS);
  Run pacedUp = measure(0x04, BLOCK, PACED_SECONDS);
  stopLink(child);

  if (down.failed || up.failed || small.failed || ideal.failed || pacedDown.failed || pacedUp.failed) {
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

  // On the line per 512-byte read: 04h, the 4-byte request, 06h, 06h from
  // the PC; 06h, 06h, 04h and the 516-byte answer from the partner. Per
  // write: 04h, the 516-byte frame, 06h, 06h; 06h, 06h, 04h and a 5-byte answer.
  const int downLineBytes = 7 + 519, upLineBytes = 519 + 8;
  double pacedDownRate = pacedDown.exchanges * double(BLOCK) / pacedDown.seconds;
  double pacedUpRate = pacedUp.exchanges * double(BLOCK) / pacedUp.seconds;
  std::printf("link.paced_57600: %.0f B/s\n", pacedDownRate);
  std::printf("link.paced_57600.of_protocol_limit: %.1f %%\n", 100.0 * pacedDownRate / protocolLimit(downLineBytes));
  std::printf("link.paced_57600.upload: %.0f B/s\n", pacedUpRate);
  std::printf("link.paced_57600.upload.of_protocol_limit: %.1f %%\n",
              100.0 * pacedUpRate / protocolLimit(upLineBytes));
  return 0;
}
