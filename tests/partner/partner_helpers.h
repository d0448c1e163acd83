// Helpers of the partner tests: temporary folder trees, and a minimal PC
// side that speaks the frame handshake over a real pseudo-terminal to a
// partner served in-process (runPartner on a thread) or by the program.
#ifndef TESTS_PARTNER_HELPERS_H
#define TESTS_PARTNER_HELPERS_H

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "partner/options.h"
#include "partner/serve.h"

typedef std::vector<uint8_t> Bytes;

Bytes bytesOf(const std::string& s);
std::string textOf(const Bytes& b);

// A temporary folder, removed with everything in it when the object goes.
struct TempTree {
  std::string root;
  TempTree();
  ~TempTree();
  std::string path(const std::string& relative) const;
  void folder(const std::string& relative) const;
  void file(const std::string& relative, const std::string& contents) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
};

// One answer frame as the PC received it.
struct Frame {
  int type = -1;  // -1: nothing came
  Bytes data;
};

// The PC end of a line: a raw pseudo-terminal descriptor.
struct PcLine {
  int fd = -1;
  // Reads exactly n bytes within ms milliseconds; fewer when time runs out.
  Bytes read(size_t n, int ms = 2000);
  // Everything that arrives within ms milliseconds of silence.
  Bytes drain(int ms = 60);
  void write(const Bytes& b);
  void write(uint8_t b) { write(Bytes{b}); }
  // The frame bytes (with checksum) of a request.
  static Bytes frameOf(int type, const Bytes& data);
  // Sends a request the way the PC does: 04h, 06h, frame, 06h. Returns
  // false when the partner did not acknowledge.
  bool send(int type, const Bytes& data);
  // Takes the partner's answer: waits for its 04h, answers 06h, reads the
  // frame, checks the checksum and acknowledges it.
  Frame receive();
  Frame exchange(int type, const Bytes& data = Bytes());
};

// A partner serving a tree in-process over a pseudo-terminal.
struct ServedPartner {
  PcLine pc;
  int partnerFd = -1;
  std::thread thread;
  int result = 0;
  // Sets partnerOptions (root and the given log; faults stay as the test
  // left them) and starts runPartner on the other end of a new pty.
  explicit ServedPartner(const std::string& root, const char* log = nullptr);
  ~ServedPartner();
  void stop();
};

// Request data builders.
Bytes selectRecord(const std::string& name, const char* type = nullptr,
                   const char* creator = nullptr, uint16_t date = 0, uint16_t time = 0,
                   int sub = 0);
// The name of an item record answer (after its 19 bytes), "" for none.
std::string recordName(const Frame& f);
uint32_t recordSize(const Frame& f);
uint16_t recordDate(const Frame& f);
uint16_t recordTime(const Frame& f);

// Copies a file as the PC does: select (with type and creator when given),
// open with the mode, 512-byte blocks, close. Return the first non-zero
// status of the answers, 0 when all went well.
int writeStream(PcLine& pc, const std::string& name, const Bytes& contents, int mode,
                const char* type = nullptr, const char* creator = nullptr);
int readStream(PcLine& pc, const std::string& name, int mode, Bytes* out);

// Resets partnerOptions to their defaults.
void resetPartnerOptions();

// ---- implementations ----

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline TempTree::TempTree() {
  char pattern[] = "/tmp/partner-test-XXXXXX";
  root = mkdtemp(pattern);
}

inline TempTree::~TempTree() {
  nftw(
      root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); },
      16, FTW_DEPTH | FTW_PHYS);
}

inline std::string TempTree::path(const std::string& relative) const {
  return root + "/" + relative;
}
inline void TempTree::folder(const std::string& relative) const {
  mkdir(path(relative).c_str(), 0755);
}
inline void TempTree::file(const std::string& relative, const std::string& contents) const {
  std::ofstream(path(relative), std::ios::binary) << contents;
}
inline std::string TempTree::read(const std::string& relative) const {
  std::ifstream in(path(relative), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline bool TempTree::exists(const std::string& relative) const {
  struct stat st;
  return lstat(path(relative).c_str(), &st) == 0;
}

inline Bytes PcLine::read(size_t n, int ms) {
  Bytes out;
  while (out.size() < n) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) break;
    uint8_t buf[4096];
    const size_t want = n - out.size() < sizeof buf ? n - out.size() : sizeof buf;
    const ssize_t got = ::read(fd, buf, want);
    if (got <= 0) break;
    out.insert(out.end(), buf, buf + got);
  }
  return out;
}

inline Bytes PcLine::drain(int ms) {
  Bytes out;
  for (;;) {
    Bytes b = read(4096, ms);
    if (b.empty()) return out;
    out.insert(out.end(), b.begin(), b.end());
  }
}

inline void PcLine::write(const Bytes& b) {
  size_t done = 0;
  while (done < b.size()) {
    const ssize_t w = ::write(fd, b.data() + done, b.size() - done);
    if (w <= 0) return;
    done += static_cast<size_t>(w);
  }
}

inline Bytes PcLine::frameOf(int type, const Bytes& data) {
  Bytes f = {static_cast<uint8_t>(type), static_cast<uint8_t>(data.size() >> 8),
             static_cast<uint8_t>(data.size())};
  f.insert(f.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (uint8_t b : f) sum += b;
  f.push_back(static_cast<uint8_t>(~sum));
  return f;
}

inline bool PcLine::send(int type, const Bytes& data) {
  write(0x04);
  if (read(1) != Bytes{0x06}) return false;
  write(frameOf(type, data));
  return read(1) == Bytes{0x06};
}

inline Frame PcLine::receive() {
  Frame f;
  Bytes b;
  do {
    b = read(1);
  } while (!b.empty() && b[0] != 0x04);
  if (b.empty()) return f;
  write(0x06);
  const Bytes head = read(3);
  if (head.size() < 3) return f;
  const size_t n = static_cast<size_t>(head[1] << 8 | head[2]);
  const Bytes body = read(n + 1);
  if (body.size() < n + 1) return f;
  unsigned sum = 0;
  for (uint8_t x : head) sum += x;
  for (size_t i = 0; i < n; i++) sum += body[i];
  if (static_cast<uint8_t>(~sum) != body[n]) return f;
  write(0x06);
  f.type = head[0];
  f.data.assign(body.begin(), body.begin() + static_cast<long>(n));
  return f;
}

inline Frame PcLine::exchange(int type, const Bytes& data) {
  if (!send(type, data)) return Frame();
  return receive();
}

inline void makeRawLine(int fd) {
  struct termios t;
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}

inline ServedPartner::ServedPartner(const std::string& root, const char* log) {
  partnerOptions.root = strdup(root.c_str());
  partnerOptions.logPath = log ? strdup(log) : nullptr;
  partnerFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  grantpt(partnerFd);
  unlockpt(partnerFd);
  pc.fd = open(ptsname(partnerFd), O_RDWR | O_NOCTTY | O_CLOEXEC);
  makeRawLine(pc.fd);
  thread = std::thread([this] { result = runPartner(partnerFd); });
}

inline void ServedPartner::stop() {
  if (!thread.joinable()) return;
  partnerStop();
  thread.join();
}

inline ServedPartner::~ServedPartner() {
  stop();
  close(pc.fd);
  close(partnerFd);
  free(const_cast<char*>(partnerOptions.root));
  free(const_cast<char*>(partnerOptions.logPath));
  partnerOptions.root = partnerOptions.logPath = nullptr;
}

inline Bytes selectRecord(const std::string& name, const char* type, const char* creator,
                          uint16_t date, uint16_t time, int sub) {
  Bytes r(19, 0);
  r[0] = static_cast<uint8_t>(sub);
  if (type) memcpy(r.data() + 6, type, 4);
  if (creator) memcpy(r.data() + 10, creator, 4);
  r[14] = static_cast<uint8_t>(date >> 8);
  r[15] = static_cast<uint8_t>(date);
  r[16] = static_cast<uint8_t>(time >> 8);
  r[17] = static_cast<uint8_t>(time);
  r.insert(r.end(), name.begin(), name.end());
  return r;
}

inline std::string recordName(const Frame& f) {
  return f.data.size() > 19 ? std::string(f.data.begin() + 19, f.data.end()) : std::string();
}
inline uint32_t recordSize(const Frame& f) {
  return f.data.size() < 19 ? 0
                            : static_cast<uint32_t>(f.data[2] << 24 | f.data[3] << 16 |
                                                    f.data[4] << 8 | f.data[5]);
}
inline uint16_t recordDate(const Frame& f) {
  return f.data.size() < 19 ? 0 : static_cast<uint16_t>(f.data[14] << 8 | f.data[15]);
}
inline uint16_t recordTime(const Frame& f) {
  return f.data.size() < 19 ? 0 : static_cast<uint16_t>(f.data[16] << 8 | f.data[17]);
}

inline int writeStream(PcLine& pc, const std::string& name, const Bytes& contents, int mode,
                       const char* type, const char* creator) {
  pc.exchange(0x00, selectRecord(name, type, creator));
  Frame f = pc.exchange(0x01, Bytes{static_cast<uint8_t>(mode)});
  if (f.data.empty() || f.data[0]) return f.data.empty() ? -1 : f.data[0];
  for (size_t at = 0; at < contents.size(); at += 512) {
    const size_t n = contents.size() - at < 512 ? contents.size() - at : 512;
    f = pc.exchange(0x04, Bytes(contents.begin() + static_cast<long>(at),
                                contents.begin() + static_cast<long>(at + n)));
    if (f.data.empty() || f.data[0]) return f.data.empty() ? -1 : f.data[0];
  }
  f = pc.exchange(0x02);
  return f.data.empty() ? -1 : f.data[0];
}

inline int readStream(PcLine& pc, const std::string& name, int mode, Bytes* out) {
  pc.exchange(0x00, selectRecord(name));
  Frame f = pc.exchange(0x01, Bytes{static_cast<uint8_t>(mode)});
  if (f.data.empty() || f.data[0]) return f.data.empty() ? -1 : f.data[0];
  for (;;) {
    f = pc.exchange(0x03);
    if (f.type != 0x03) return -1;
    out->insert(out->end(), f.data.begin(), f.data.end());
    if (f.data.empty()) return 0;
    if (f.data.size() < 512) break;
  }
  f = pc.exchange(0x02);
  return f.data.empty() ? -1 : f.data[0];
}

inline void resetPartnerOptions() {
  const char* root = partnerOptions.root;
  const char* log = partnerOptions.logPath;
  partnerOptions = PartnerOptions();
  partnerOptions.baud = 57600;
  partnerOptions.root = root;
  partnerOptions.logPath = log;
}

#endif
