// bench-links: partner
// The partner serving file reads (03h) and writes (04h) of 512-byte blocks
// over a pseudo-terminal, to a plain PC side in this process that answers
// at once: what the partner itself allows, unpaced and paced at 57600 baud
// (against 5,760 x 512 / 527 bytes per second, what the protocol allows).
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "partner/options.h"
#include "partner/serve.h"

namespace {

// The PC side's end of the pseudo-terminal, opened anew by main for each run and used by
// readExactly and writeAll.
int pc = -1;

// A read may return only part of what was asked, so this loops until n bytes are in. End of file
// or an error ends the whole program, since the exchange could not get back in step.
void readExactly(uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = read(pc, out + got, n - got);
    if (r <= 0) {
      fprintf(stderr, "partner_bench: the line closed\n");
      exit(1);
    }
    got += static_cast<size_t>(r);
  }
}

void writeAll(const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(pc, p, n);
    if (w <= 0) exit(1);
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// One request and its answer; returns the answer's data length.
int exchange(uint8_t type, const uint8_t* data, int n, uint8_t* answer) {
  // Type, two length bytes with the high one first, the data and a checksum. n must not exceed
  // 1024; the callers here send at most 512.
  uint8_t frame[3 + 1024 + 1];
  frame[0] = type;
  frame[1] = static_cast<uint8_t>(n >> 8);
  frame[2] = static_cast<uint8_t>(n);
  memcpy(frame + 3, data, n);
  unsigned sum = 0;
  for (int i = 0; i < 3 + n; i++) sum += frame[i];
  // The complement of the low byte of the sum: request 03h without data sums to 3, giving FCh.
  frame[3 + n] = static_cast<uint8_t>(~sum);
  uint8_t b[2] = {0x04, 0};
  writeAll(b, 1);
  // The handshake bytes are counted but not compared. Waiting for this one keeps the frame back
  // until the partner has replied to the 04h.
  readExactly(b, 1);
  writeAll(frame, 4 + static_cast<size_t>(n));
  readExactly(b, 2);  // 06h, then the 04h of the answer
  b[0] = 0x06;
  writeAll(b, 1);
  readExactly(answer, 3);
  // Bytes 02h 00h give 512. The read after it takes one byte more for the checksum, which is not
  // compared.
  const int length = answer[1] << 8 | answer[2];
  readExactly(answer + 3, static_cast<size_t>(length) + 1);
  writeAll(b, 1);
  return length;
}

// Shared by the requests, so each answer overwrites the one before; its data starts at index 3.
uint8_t answer[3 + 1024 + 1];

int request(uint8_t type, const std::string& data = std::string()) {
  return exchange(type, reinterpret_cast<const uint8_t*>(data.data()),
                  static_cast<int>(data.size()), answer);
}

// The count constructor is needed for the 19 zero bytes, as a plain literal would end at the
// first.
std::string selectOf(const std::string& name) { return std::string(19, '\0') + name; }

// Reads the file; returns the bytes moved.
double readFile(const char* name, double seconds) {
  request(0x00, selectOf(name));
  request(0x01, std::string(1, 3));
  const auto start = std::chrono::steady_clock::now();
  double bytes = 0;
  for (;;) {
    const int n = request(0x03);
    bytes += n;
    // A block under 512 bytes marks the end of the file and leaves without request 02h, which is
    // sent only when time runs out first.
    if (n < 512) break;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) {
      request(0x02);
      break;
    }
  }
  // The result is a rate in bytes per second over the time really spent, so a file that ends early
  // still gives a valid figure.
  return bytes / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double writeFile(const char* name, double seconds) {
  request(0x00, selectOf(name));
  request(0x01, std::string(1, 1));
  uint8_t block[512];
  memset(block, 'w', sizeof block);
  const auto start = std::chrono::steady_clock::now();
  double bytes = 0;
  // The time is checked before each block, so the last one may run past the limit. The rate is
  // taken before request 02h and leaves its cost out.
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
         seconds) {
    exchange(0x04, block, 512, answer);
    bytes += 512;
  }
  const double rate =
      bytes / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  request(0x02);
  return rate;
}

// Callback for nftw. FTW_DEPTH hands over a folder after its contents, so remove finds it empty; a
// nonzero result would stop the walk.
int removeOne(const char* p, const struct stat*, int, struct FTW*) { return remove(p); }

}  // namespace

int main() {
  char pattern[] = "/tmp/partner-bench-XXXXXX";
  const std::string root = mkdtemp(pattern);
  mkdir((root + "/Disk").c_str(), 0755);
  {
    std::vector<char> big(64 << 20, 'r');
    const int fd = open((root + "/Disk/Big").c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || write(fd, big.data(), big.size()) != static_cast<ssize_t>(big.size())) return 1;
    close(fd);
  }
  struct Run {
    const char* name;
    int pace;
    double seconds;
  } runs[] = {{"unpaced", 0, 2.0}, {"paced57600", 1, 3.0}};
  for (const Run& run : runs) {
    // The options are set before the partner's thread starts, so these writes cannot race with it.
    partnerOptions.root = root.c_str();
    partnerOptions.pace = run.pace;
    partnerOptions.baud = 57600;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    pc = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios t;
    tcgetattr(pc, &t);
    // Without raw mode the terminal layer would echo bytes, translate line ends and hold input
    // back until a line is complete, which would break binary frames.
    cfmakeraw(&t);
    tcsetattr(pc, TCSANOW, &t);
    std::thread partner([master] { runPartner(master); });
    request(0x00, selectOf("Disk"));
    request(0x09);
    const double readRate = readFile("Big", run.seconds);
    const double writeRate = writeFile("Written", run.seconds);
    // The stop request must precede the join, and the descriptors are closed only after it, so the
    // thread cannot be left using a closed one.
    partnerStop();
    partner.join();
    close(pc);
    close(master);
    if (run.pace) {
      // About 5,596 bytes per second. Only the paced run has such a limit to compare with.
      const double allowed = 5760.0 * 512 / 527;
      printf("partner.read.%s: %.0f B/s (%.1f %% of %.0f)\n", run.name, readRate,
             100 * readRate / allowed, allowed);
      printf("partner.write.%s: %.0f B/s (%.1f %% of %.0f)\n", run.name, writeRate,
             100 * writeRate / allowed, allowed);
    } else {
      printf("partner.read.%s: %.2f MB/s\n", run.name, readRate / 1e6);
      printf("partner.write.%s: %.2f MB/s\n", run.name, writeRate / 1e6);
    }
  }
  nftw(root.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
