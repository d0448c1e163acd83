// linkrelay: passes the bytes of a serial link between two pseudo-terminals,
// the PC's end and the partner's, with the faults a line can have: bit
// errors at a given rate (seeded), pairs of errors inside one frame that
// keep its 8-bit additive checksum (one bit set in a data byte, the same bit
// cleared in a later one), and lost byte ranges. For the tests, the soak and
// the benchmarks.
//
//   linkrelay --partner PATH [--seed N] [--ber RATE] [--pair DIR:OFFSET[+STEP]]...
//             [--drop DIR:FROM-TO]...
//
// DIR is "pc" (the bytes the PC sends) or "mac" (the partner's); offsets
// count the bytes that side sent, from 0. A pair falls in the data of the
// first frame at or after its offset (and again every STEP bytes); a frame
// whose data has no byte to cancel the first error carries the single error,
// which the checksum catches, and the pair moves on to the next frame. It
// prints the path of the PC's pseudo-terminal, then relays across any number
// of openings of that end until SIGTERM or SIGINT, and ends writing what it
// did to standard error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint8_t READY_TO_SEND = 0x04;
constexpr uint8_t ACK = 0x06;
constexpr int MAX_FRAME_DATA = 600;  // a longer announcement is no frame of the link
constexpr int64_t FRAME_STALL_MS = 500;
constexpr int CHUNK = 4096;

enum Role { CONTROL, HEADER, DATA, CHECKSUM };

struct Pair {
  uint64_t at;
  uint64_t step;  // 0: once
};

struct Drop {
  uint64_t from, to;  // inclusive
};

// One direction of the line: what its sender sent, as the relay reads the
// protocol from the bytes it passes, and the faults due in it.
struct Direction {
  const char* name;
  uint64_t offset;  // bytes read from the sender
  uint8_t lastControl;
  int expectFrame, inFrame, position;
  uint32_t length, dataLeft;
  int64_t lastByteMs;
  std::vector<Pair> pairs;
  std::vector<Drop> drops;
  int pairOpen, pairBit, pairWasSet;  // a first error waiting for its partner
  uint64_t bitsSent, nextErrorBit;
  uint64_t bitErrors, pairsMade, pairsMissed, dropped;
};

Direction directions[2] = {{}, {}};
std::mt19937_64 random64(1);
double bitErrorRate = 0;
volatile sig_atomic_t stopRequested = 0;

void onStop(int) { stopRequested = 1; }

int64_t nowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Bits until the next error: geometric with the rate.
uint64_t errorGap() {
  if (bitErrorRate <= 0) return UINT64_MAX / 2;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double u = unit(random64);
  if (u <= 0) u = 1e-300;
  return 1 + static_cast<uint64_t>(std::log(u) / std::log1p(-bitErrorRate));
}

// What the byte is in the protocol: control bytes alone; a frame follows
// its sender's 04h once the other side answered 06h.
Role classify(Direction* x, Direction* y, uint8_t b) {
  int64_t now = nowMs();
  if (x->inFrame && now - x->lastByteMs > FRAME_STALL_MS) x->inFrame = 0;
  x->lastByteMs = now;
  if (x->expectFrame && !x->inFrame) {
    x->expectFrame = 0;
    x->inFrame = 1;
    x->position = 0;
  }
  if (!x->inFrame) {
    if (b == ACK && y->lastControl == READY_TO_SEND) {
      y->expectFrame = 1;
      y->lastControl = 0;
    }
    x->lastControl = b;
    return CONTROL;
  }
  int at = x->position++;
  x->lastControl = 0;
  if (at == 0) return HEADER;
  if (at == 1) {
    x->length = static_cast<uint32_t>(b) << 8;
    return HEADER;
  }
  if (at == 2) {
    x->length |= b;
    x->dataLeft = x->length;
    if (x->length > MAX_FRAME_DATA) x->inFrame = 0;
    return HEADER;
  }
  if (x->dataLeft > 0) {
    --x->dataLeft;
    return DATA;
  }
  x->inFrame = 0;
  return CHECKSUM;
}

// The pair due at this offset, or -1.
int duePair(const Direction* x, uint64_t at) {
  for (size_t i = 0; i < x->pairs.size(); ++i)
    if (x->pairs[i].at <= at) return static_cast<int>(i);
  return -1;
}

void pairDone(Direction* x, uint64_t at) {
  int i = duePair(x, at);
  if (i < 0) return;
  if (x->pairs[i].step == 0) {
    x->pairs.erase(x->pairs.begin() + i);
  } else {
    while (x->pairs[i].at <= at) x->pairs[i].at += x->pairs[i].step;
  }
}

// The checksum-keeping pair on a data byte.
uint8_t applyPair(Direction* x, Role role, uint8_t b, uint64_t at) {
  if (role == CHECKSUM && x->pairOpen) {
    x->pairOpen = 0;  // the frame ended first: its single error is caught
    ++x->pairsMissed;
  }
  if (role != DATA) return b;
  if (x->pairOpen) {
    if (((b >> x->pairBit) & 1) == x->pairWasSet) return b;
    x->pairOpen = 0;
    ++x->pairsMade;
    pairDone(x, at);
    return static_cast<uint8_t>(b ^ (1 << x->pairBit));
  }
  if (duePair(x, at) < 0 || x->dataLeft == 0) return b;
  x->pairBit = static_cast<int>(random64() % 8);
  x->pairWasSet = (b >> x->pairBit) & 1;
  x->pairOpen = 1;
  return static_cast<uint8_t>(b ^ (1 << x->pairBit));
}

int droppedAt(const Direction* x, uint64_t at) {
  for (const Drop& d : x->drops)
    if (at >= d.from && at <= d.to) return 1;
  return 0;
}

uint8_t applyBitErrors(Direction* x, uint8_t b) {
  uint64_t first = x->bitsSent;
  x->bitsSent += 8;
  while (x->nextErrorBit < x->bitsSent) {
    b = static_cast<uint8_t>(b ^ (1 << (x->nextErrorBit - first)));
    ++x->bitErrors;
    x->nextErrorBit += errorGap();
  }
  return b;
}

int writeAll(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (w <= 0) return 0;
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return 1;
}

// Relays what one side sent; 0 when its end is gone.
int relay(int from, int to, int d) {
  uint8_t in[CHUNK], out[CHUNK];
  ssize_t n = read(from, in, sizeof in);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 1;
  if (n <= 0) return 0;
  Direction* x = &directions[d];
  Direction* y = &directions[1 - d];
  size_t kept = 0;
  for (ssize_t i = 0; i < n; ++i) {
    uint64_t at = x->offset++;
    Role role = classify(x, y, in[i]);
    uint8_t b = applyPair(x, role, in[i], at);
    if (droppedAt(x, at)) {
      ++x->dropped;
      continue;
    }
    out[kept++] = applyBitErrors(x, b);
  }
  return writeAll(to, out, kept);
}

int makeRaw(int fd) {
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return 0;
  cfmakeraw(&t);
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

int usage(const char* detail) {
  std::fprintf(stderr,
               "linkrelay: %s\nusage: linkrelay --partner PATH [--seed N] [--ber RATE]"
               " [--pair DIR:OFFSET[+STEP]]... [--drop DIR:FROM-TO]...\n",
               detail);
  return 2;
}

// "pc:..." or "mac:...": the direction, and the text after the colon.
Direction* directionOf(const char* arg, const char** rest) {
  if (std::strncmp(arg, "pc:", 3) == 0) {
    *rest = arg + 3;
    return &directions[0];
  }
  if (std::strncmp(arg, "mac:", 4) == 0) {
    *rest = arg + 4;
    return &directions[1];
  }
  return nullptr;
}

int parsePair(const char* arg) {
  const char* rest;
  Direction* x = directionOf(arg, &rest);
  char* end;
  if (!x) return 0;
  Pair p = {std::strtoull(rest, &end, 10), 0};
  if (end == rest) return 0;
  if (*end == '+') p.step = std::strtoull(end + 1, &end, 10);
  if (*end != '\0') return 0;
  x->pairs.push_back(p);
  return 1;
}

int parseDrop(const char* arg) {
  const char* rest;
  Direction* x = directionOf(arg, &rest);
  char* end;
  if (!x) return 0;
  Drop d;
  d.from = std::strtoull(rest, &end, 10);
  if (end == rest || *end != '-') return 0;
  d.to = std::strtoull(end + 1, &end, 10);
  if (*end != '\0' || d.to < d.from) return 0;
  x->drops.push_back(d);
  return 1;
}

void report() {
  for (const Direction& x : directions) {
    std::fprintf(
        stderr,
        "linkrelay: %s: %llu bytes, %llu bit errors, %llu pairs, %llu pairs missed,"
        " %llu dropped\n",
        x.name, static_cast<unsigned long long>(x.offset),
        static_cast<unsigned long long>(x.bitErrors), static_cast<unsigned long long>(x.pairsMade),
        static_cast<unsigned long long>(x.pairsMissed), static_cast<unsigned long long>(x.dropped));
  }
}

}  // namespace

int main(int argc, char** argv) {
  directions[0].name = "pc";
  directions[1].name = "mac";
  const char* partnerPath = nullptr;
  // Every option takes one value: they go in pairs.
  for (int i = 1; i < argc; i += 2) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) return usage("an option without its value");
    if (std::strcmp(argv[i], "--partner") == 0) {
      partnerPath = value;
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      random64.seed(std::strtoull(value, nullptr, 10));
    } else if (std::strcmp(argv[i], "--ber") == 0) {
      bitErrorRate = std::strtod(value, nullptr);
      if (!(bitErrorRate >= 0 && bitErrorRate < 1)) return usage("--ber takes a rate below 1");
    } else if (std::strcmp(argv[i], "--pair") == 0) {
      if (!parsePair(value)) return usage("--pair takes pc:OFFSET or mac:OFFSET[+STEP]");
    } else if (std::strcmp(argv[i], "--drop") == 0) {
      if (!parseDrop(value)) return usage("--drop takes pc:FROM-TO or mac:FROM-TO");
    } else {
      return usage("unknown option");
    }
  }
  if (partnerPath == nullptr) return usage("--partner is needed");
  for (Direction& x : directions) x.nextErrorBit = errorGap() - 1;

  int partner = open(partnerPath, O_RDWR | O_NOCTTY);
  if (partner < 0 || !makeRaw(partner)) {
    std::fprintf(stderr, "linkrelay: %s: %s\n", partnerPath, std::strerror(errno));
    return 1;
  }
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::fprintf(stderr, "linkrelay: no pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  const char* pcPath = ptsname(master);
  // Held open, so that the PC's end may close and open again without a
  // hang-up; it is never read.
  int holder = pcPath ? open(pcPath, O_RDWR | O_NOCTTY) : -1;
  if (holder < 0 || !makeRaw(holder)) {
    std::fprintf(stderr, "linkrelay: %s: %s\n", pcPath ? pcPath : "pty", std::strerror(errno));
    return 1;
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onStop;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  std::printf("%s\n", pcPath);
  std::fflush(stdout);

  int ok = 1;
  while (ok && !stopRequested) {
    struct pollfd p[2] = {{master, POLLIN, 0}, {partner, POLLIN, 0}};
    int n = poll(p, 2, 200);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (p[0].revents & POLLIN) ok = relay(master, partner, 0);
    if (ok && (p[1].revents & POLLIN)) ok = relay(partner, master, 1);
    if ((p[1].revents & (POLLHUP | POLLERR)) && !(p[1].revents & POLLIN)) ok = 0;
  }
  report();
  close(holder);
  close(master);
  close(partner);
  return 0;
}
