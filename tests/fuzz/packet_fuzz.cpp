// fuzz-links: link
// Frame reception against a partner that says whatever the input says.
// The input is a list of chunks, each a length byte and that many bytes
// (255 joins the chunk to the next):
// the partner sends the first chunk at once and one more for every byte
// ZTMAC sends; once ZTMAC has read everything and stays quiet it hangs up,
// which ends every wait. Checks: ZTMAC answers only with
// 06h and 0Ah, and a frame it accepts fits its buffer and its checksum.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/state.h"
#include "link/packet.h"
#include "link/serial.h"
#include "platform/headless.h"
#include "platform/uart.h"

namespace {

constexpr int QUIET_MS = 5;

struct Partner {
  int master;
  int watcher;  // a second opening of the slave, to see what is unread
  std::vector<std::vector<uint8_t>> chunks;
  int badReply = 0;
  std::atomic<int> finished{0};  // ZTMAC has returned: nobody reads any more

  void sendChunk(size_t i) {
    const std::vector<uint8_t>& c = chunks[i];
    size_t done = 0;
    while (done < c.size()) {
      ssize_t w = write(master, c.data() + done, c.size() - done);
      if (w <= 0) return;
      done += static_cast<size_t>(w);
    }
  }

  // Sends a chunk for every byte ZTMAC sends; hangs up once ZTMAC has read
  // everything and stays quiet (it waits for what will not come), or once
  // it has returned with bytes left unread.
  void run() {
    size_t next = 0;
    if (next < chunks.size()) sendChunk(next++);
    for (;;) {
      pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, QUIET_MS) > 0 && (p.revents & POLLIN)) {
        uint8_t buf[256];
        ssize_t n = read(master, buf, sizeof buf);
        for (ssize_t i = 0; i < n; ++i) {
          if (buf[i] != ACK && buf[i] != NAK) badReply = 1;
          if (next < chunks.size()) sendChunk(next++);
        }
        continue;
      }
      int unread = 0;
      ioctl(watcher, FIONREAD, &unread);
      if (unread == 0 || finished) break;
    }
    close(master);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Partner partner;
  // A length byte of 255 joins the chunk to the next one (longer frames).
  int joining = 0;
  for (size_t i = 0; i < size;) {
    size_t n = data[i++];
    int join = n == 255;
    if (n > size - i) n = size - i;
    if (!joining) partner.chunks.emplace_back();
    partner.chunks.back().insert(partner.chunks.back().end(), data + i, data + i + n);
    joining = join;
    i += n;
  }
  partner.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (partner.master < 0 || grantpt(partner.master) != 0 || unlockpt(partner.master) != 0) abort();
  const char* path = ptsname(partner.master);
  setenv("ZTMAC_COM1", path, 1);
  setenv("ZTMAC_COM2", "/nonexistent/ztmac-com2", 1);
  setenv("ZTMAC_LOCK_DIR", "/nonexistent/ztmac-fuzz-locks", 1);  // no lock files of each run
  headlessBegin();
  uartReset();
  serialPort.portIndex = 0;
  if (openPortPolled(8, LINE_8N1) == 0) abort();
  enableReceiveInterrupt();
  partner.watcher = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);

  std::thread peer([&partner] { partner.run(); });
  int received = receiveFrame();
  partner.finished = 1;
  peer.join();
  close(partner.watcher);
  uartReset();

  if (partner.badReply) abort();
  if (received) {
    uint16_t n = answerLength();
    if (resultCode != 0 || n > ANSWER_DATA_MAX) abort();
    if (frameChecksum(&answerFrame.type, static_cast<uint16_t>(3 + n)) != answerFrame.data[n])
      abort();
  } else if (resultCode != ERR_COMMUNICATION) {
    abort();
  }
  return 0;
}
