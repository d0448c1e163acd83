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
#include "reference_exchange.h"

namespace {

// Exchanges a request of type with dataLength bytes for seconds.
Run measure(uint8_t type, uint16_t dataLength, double seconds = RUN_SECONDS) {
  Run r;
  setRequest(type, dataLength);
  for (int i = 0; i < dataLength; ++i) requestFrame.data[i] = static_cast<uint8_t>(i);
  auto start = std::chrono::steady_clock::now();
  double cpuStart = cpuSeconds();
  long callsStart = readWriteCalls();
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
  long callsEnd = readWriteCalls();
  if (callsStart >= 0 && callsEnd >= 0) r.calls = callsEnd - callsStart;
  return r;
}

// Read and write system calls per exchange of a run (-1: not known).
double callsPerExchange(const Run& r) {
  return r.calls >= 0 && r.exchanges > 0 ? double(r.calls) / r.exchanges : -1;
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

  if (down.failed || up.failed || small.failed || ideal.failed || pacedDown.failed ||
      pacedUp.failed) {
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
  std::printf("link.unpaced_to_ideal: %.2f ratio\n",
              (downMB / down.seconds) / (idealMB / ideal.seconds));
  // Exact where speeds are noisy: the reads and writes each block costs.
  std::printf("link.system_calls_per_block: %.2f calls\n", callsPerExchange(down));
  std::printf("link.system_calls_per_block.upload: %.2f calls\n", callsPerExchange(up));
  std::printf("link.ideal_exchange.system_calls_per_block: %.2f calls\n", callsPerExchange(ideal));

  // On the line per 512-byte read: 04h, the 4-byte request, 06h, 06h from
  // the PC; 06h, 06h, 04h and the 516-byte answer from the partner. Per
  // write: 04h, the 516-byte frame, 06h, 06h; 06h, 06h, 04h and a 5-byte answer.
  const int downLineBytes = 7 + 519, upLineBytes = 519 + 8;
  double pacedDownRate = pacedDown.exchanges * double(BLOCK) / pacedDown.seconds;
  double pacedUpRate = pacedUp.exchanges * double(BLOCK) / pacedUp.seconds;
  std::printf("link.paced_57600: %.0f B/s\n", pacedDownRate);
  std::printf("link.paced_57600.of_protocol_limit: %.1f %%\n",
              100.0 * pacedDownRate / protocolLimit(downLineBytes));
  std::printf("link.paced_57600.upload: %.0f B/s\n", pacedUpRate);
  std::printf("link.paced_57600.upload.of_protocol_limit: %.1f %%\n",
              100.0 * pacedUpRate / protocolLimit(upLineBytes));
  return 0;
}
