// A scripted partner on a real pseudo-terminal: the test side holds the
// master, ZTMAC's COM1 is the slave (through a link that goes when the
// line is hung up). A script of steps runs on a thread:
// take N bytes from ZTMAC (recorded), send bytes, pause, or hang up.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "link/serial.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/uart.h"
#include "tests/partner/partner_process.h"

using Bytes = std::vector<uint8_t>;

struct PeerStep {
  enum Kind { TAKE, SEND, PAUSE, HANG_UP, SEND_PACED } kind;
  Bytes bytes;    // SEND, SEND_PACED
  int count = 0;  // TAKE: bytes to take; PAUSE: milliseconds; SEND_PACED: baud
};

inline PeerStep take(int n) { return {PeerStep::TAKE, {}, n}; }
inline PeerStep send(Bytes b) { return {PeerStep::SEND, std::move(b), 0}; }
inline PeerStep sendPaced(Bytes b, int baud) { return {PeerStep::SEND_PACED, std::move(b), baud}; }
inline PeerStep pauseMs(int ms) { return {PeerStep::PAUSE, {}, ms}; }
inline PeerStep hangUp() { return {PeerStep::HANG_UP, {}, 0}; }

// A whole frame as the partner sends it: type, length, data, checksum.
inline Bytes frameBytes(uint8_t type, const Bytes& data) {
  Bytes f = {type, static_cast<uint8_t>(data.size() >> 8),
             static_cast<uint8_t>(data.size() & 0xFF)};
  f.insert(f.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : f) sum = static_cast<uint8_t>(sum + b);
  f.push_back(static_cast<uint8_t>(~sum));
  return f;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class PtyPeer {
 public:
  // Opens a pseudo-terminal pair and points COM1 at its slave (COM2 at a
  // device that does not exist), then starts the driver afresh on it.
  PtyPeer() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slavePath = ptsname(master);
    char pattern[] = "/tmp/ztmac-peer-XXXXXX";
    if (mkdtemp(pattern)) {
      linkDir = pattern;
      comPath = linkDir + "/com1";
      pointPtyLink(comPath, slavePath);
    }
    setenv("ZTMAC_COM1", (linkDir.empty() ? slavePath : comPath).c_str(), 1);
    setenv("ZTMAC_COM2", "/nonexistent/ztmac-com2", 1);
    uartReset();
    headlessBegin();
  }
  ~PtyPeer() {
    finish();
    withdrawPtyLink(comPath);
    if (master >= 0) close(master);
    uartReset();
    if (!linkDir.empty()) rmdir(linkDir.c_str());
  }

  // Opens COM1 at the rate index and switches it to interrupt receive.
  void openLink(uint16_t rateIndex = 8) {
    serialPort.portIndex = 0;
    serialPort.ringTail = 0;
    openPortPolled(rateIndex, LINE_8N1);
    enableReceiveInterrupt();
  }

  void run(std::vector<PeerStep> steps) {
    script = std::move(steps);
    worker = std::thread([this] { play(); });
  }
  // Waits for the script to end; the bytes taken from ZTMAC.
  Bytes finish() {
    if (worker.joinable()) worker.join();
    return taken;
  }
  void writeNow(const Bytes& b) { writeAll(b.data(), b.size()); }
  // COM1's name goes before the line, so that a reopening finds nothing
  // rather than whichever pseudo-terminal takes the number next.
  void hangUpNow() {
    withdrawPtyLink(comPath);
    close(master);
    master = -1;
  }

  int master = -1;
  std::string slavePath;
  std::string comPath;     // COM1: a link to the slave while the line is up
  bool shortRead = false;  // a TAKE ran out of time

 private:
  void writeAll(const uint8_t* p, size_t n) {
    while (n > 0) {
      ssize_t w = write(master, p, n);
      if (w <= 0) return;
      p += w;
      n -= static_cast<size_t>(w);
    }
  }
  void takeBytes(int n) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (n > 0 && std::chrono::steady_clock::now() < limit) {
      pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      uint8_t buf[4096];
      ssize_t r = read(master, buf,
                       static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf);
      if (r <= 0) break;
      taken.insert(taken.end(), buf, buf + r);
      n -= static_cast<int>(r);
    }
    if (n > 0) shortRead = true;
  }
  void play() {
    for (const PeerStep& s : script) {
      switch (s.kind) {
        case PeerStep::TAKE: takeBytes(s.count); break;
        case PeerStep::SEND: writeAll(s.bytes.data(), s.bytes.size()); break;
        case PeerStep::SEND_PACED: {
          // One byte every 10 bit times, as a UART at that speed sends them.
          auto start = std::chrono::steady_clock::now();
          for (size_t i = 0; i < s.bytes.size(); ++i) {
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds(i * 10000000ull / s.count));
            writeAll(&s.bytes[i], 1);
          }
          break;
        }
        case PeerStep::PAUSE:
          std::this_thread::sleep_for(std::chrono::milliseconds(s.count));
          break;
        case PeerStep::HANG_UP: hangUpNow(); break;
      }
    }
  }

  std::vector<PeerStep> script;
  std::thread worker;
  Bytes taken;
  std::string linkDir;
};
