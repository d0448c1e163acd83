#include "partner/serve.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "partner/log.h"
#include "partner/options.h"
#include "partner/requests.h"
#include "partner/status.h"
#include "partner/wire.h"

namespace {

std::atomic<int> stopRequested{0};
// A pipe whose write end partnerStop uses to wake the loop's poll.
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};

int64_t nowNs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct PacedByte {
  int64_t due;
  uint8_t byte;
};

// The line between the descriptor and the engine.
struct Line {
  int fd;
  int64_t byteNs;                // time of one byte (start, 8 data, stop bit) when paced
  std::deque<PacedByte> in;      // paced input not yet delivered
  std::deque<PacedByte> out;     // paced output not yet written
  int64_t inFree, outFree;       // when the line is next free in each direction
  std::vector<uint8_t> pending;  // output waiting for the descriptor
  long onLine;                   // bytes moved in both directions
  long sent;                     // bytes the engine has given out
  bool silent;
};

Line line;

// Counts bytes against the silence and hang-up limits; returns how many of
// n may still move.
long budget(long n) {
  const long limit = partnerOptions.hangupAfter;
  if (limit > 0 && line.onLine + n > limit) n = limit - line.onLine;
  return n < 0 ? 0 : n;
}

bool hungUp() {
  return partnerOptions.hangupAfter > 0 && line.onLine >= partnerOptions.hangupAfter;
}

void countBytes(long n) {
  line.onLine += n;
  if (partnerOptions.silentAfter > 0 && line.onLine >= partnerOptions.silentAfter && !line.silent) {
    line.silent = true;
    logNote("fault: the partner goes silent");
  }
}

// Writes what it can of the pending output without blocking.
int flushPending() {
  size_t done = 0;
  while (done < line.pending.size()) {
    const long allowed = budget(static_cast<long>(line.pending.size() - done));
    if (allowed == 0) break;
    const ssize_t w = write(line.fd, line.pending.data() + done, static_cast<size_t>(allowed));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (w < 0) return 0;
    done += static_cast<size_t>(w);
    countBytes(w);
  }
  line.pending.erase(line.pending.begin(), line.pending.begin() + static_cast<long>(done));
  return 1;
}

bool chosen(const long* list, long n) {
  for (int i = 0; i < MAX_CHOSEN_BYTES; i++) {
    if (list[i] == n) return true;
  }
  return false;
}

// Applies the chosen-byte faults to the engine's output.
void injectByteFaults() {
  size_t kept = 0;
  for (size_t i = 0; i < wireOutput.size(); i++) {
    const long n = ++line.sent;
    uint8_t b = wireOutput[i];
    if (chosen(partnerOptions.dropBytes, n)) {
      logNote("fault: dropped a byte");
      continue;
    }
    if (chosen(partnerOptions.corruptBytes, n)) {
      b = static_cast<uint8_t>(~b);
      logNote("fault: corrupted a byte");
    }
    wireOutput[kept++] = b;
  }
  wireOutput.resize(kept);
}

// Takes the engine's output: straight to the descriptor, or into the paced
// queue with the time each byte has crossed the line.
void takeOutput(int64_t now) {
  if (wireOutput.empty()) return;
  if (line.silent) {
    wireOutput.clear();
    return;
  }
  injectByteFaults();
  if (!line.byteNs) {
    line.pending.insert(line.pending.end(), wireOutput.begin(), wireOutput.end());
  } else {
    int64_t t = line.outFree > now ? line.outFree : now;
    for (uint8_t b : wireOutput) {
      t += line.byteNs;
      line.out.push_back({t, b});
    }
    line.outFree = t;
  }
  wireOutput.clear();
}

// Moves paced output whose time has come to the descriptor.
void releasePaced(int64_t now) {
  while (!line.out.empty() && line.out.front().due <= now) {
    line.pending.push_back(line.out.front().byte);
    line.out.pop_front();
  }
}

// Delivers received bytes to the engine, at once or when their time comes.
void receive(const uint8_t* bytes, long n, int64_t now) {
  countBytes(n);
  if (!line.byteNs) {
    wireInput(bytes, static_cast<int>(n), now / 1000);
    return;
  }
  int64_t t = line.inFree > now ? line.inFree : now;
  for (long i = 0; i < n; i++) {
    t += line.byteNs;
    line.in.push_back({t, bytes[i]});
  }
  line.inFree = t;
}

void deliverPaced(int64_t now) {
  while (!line.in.empty() && line.in.front().due <= now) {
    const PacedByte p = line.in.front();
    line.in.pop_front();
    wireInput(&p.byte, 1, p.due / 1000);
  }
}

// Nanoseconds until the next thing to do, or -1 for none.
int64_t nextWait(int64_t now) {
  int64_t at = -1;
  auto consider = [&](int64_t t) {
    if (t >= 0 && (at < 0 || t < at)) at = t;
  };
  const int64_t deadline = wireDeadline();
  consider(deadline < 0 ? -1 : deadline * 1000);
  if (!line.in.empty()) consider(line.in.front().due);
  if (!line.out.empty()) consider(line.out.front().due);
  if (at < 0) return -1;
  return at > now ? at - now : 0;
}

int serve() {
  static uint8_t buffer[65536];
  for (;;) {
    if (stopRequested.load()) return SERVE_STOPPED;
    int64_t now = nowNs();
    deliverPaced(now);
    wireTick(now / 1000);
    takeOutput(now);
    releasePaced(now);
    if (!flushPending()) return SERVE_LINE_LOST;
    if (hungUp()) return SERVE_HUNG_UP;
    struct pollfd fds[2] = {{line.fd, POLLIN, 0}, {wakeRead.load(), POLLIN, 0}};
    if (!line.pending.empty()) fds[0].events |= POLLOUT;
    const int64_t wait = nextWait(now);
    struct timespec timeout = {static_cast<time_t>(wait / 1000000000),
                               static_cast<long>(wait % 1000000000)};
    const int r = ppoll(fds, fds[1].fd >= 0 ? 2 : 1, wait < 0 ? nullptr : &timeout, nullptr);
    if (r < 0 && errno != EINTR) return SERVE_LINE_LOST;
    if (r <= 0) continue;
    if (fds[0].revents & POLLIN) {
      const ssize_t n = read(line.fd, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return SERVE_LINE_LOST;
      if (n > 0) receive(buffer, budget(n), nowNs());
      if (hungUp()) return SERVE_HUNG_UP;
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      return SERVE_LINE_LOST;
    }
  }
}

}  // namespace

int runPartner(int fd) {
  // The wake pipe lives as long as the process, so that partnerStop never
  // writes to a descriptor that has been closed and reused.
  static int pipeFds[2] = {-1, -1};
  if (pipeFds[0] < 0 && pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead.store(pipeFds[0]);
    wakeWrite.store(pipeFds[1]);
  }
  char drain[64];
  while (pipeFds[0] >= 0 && read(pipeFds[0], drain, sizeof drain) > 0) {
  }
  int result = SERVE_NO_ROOT;
  const bool logged = !partnerOptions.logPath || openLog(partnerOptions.logPath);
  if (logged && startPartner(partnerOptions.root)) {
    logNote("macpartner serving");
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    line = Line();
    line.fd = fd;
    line.byteNs =
        partnerOptions.pace && partnerOptions.baud > 0 ? 10000000000LL / partnerOptions.baud : 0;
    wireReset();
    result = serve();
    logNote(result == SERVE_STOPPED   ? "stopped"
            : result == SERVE_HUNG_UP ? "fault: hung up"
                                      : "line lost");
    stopPartner();
  }
  closeLog();
  stopRequested.store(0);
  return result;
}

void partnerStop() {
  stopRequested.store(1);
  const int fd = wakeWrite.load();
  if (fd >= 0) {
    const char b = 1;
    if (write(fd, &b, 1) < 0) {
      // The flag alone stops the loop at its next pass.
    }
  }
}
