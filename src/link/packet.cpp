#include "link/packet.h"

#include "core/state.h"
#include "link/copyhooks.h"
#include "link/serial.h"
#include "link/waits.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/timing.h"

RequestFrame requestFrame;
AnswerFrame answerFrame;

namespace {

constexpr uint16_t FRAME_HEADER = 3;  // type and two length bytes

uint64_t deadlineAfter(uint32_t ms) { return clockMonotonicMs() + ms; }

// Set when the partner's 04h came in place of the 06h to a frame: it
// announces an answer only to a frame it has taken, so its 06h was lost.
// receiveFrame starts from that 04h; emptying the ring drops it.
int announcementTaken = 0;

int dsrOn() { return (readLineStatus() & STATUS_DSR) != 0; }

// Esc typed during a wait for the partner: taken from the keyboard; the
// other keys typed meanwhile stay waiting, in order, for the commands. A
// driver's stop request (copyHooks) counts as Esc.
int escPressed() { return keyboardTakeWord(KEYWORD_ESC) || hookWaitStopRequested(); }

// Empties the ring: what it holds and what the line holds behind it.
void emptyRing() {
  for (uint16_t n = ringCount(); n > 0; n = ringCount()) {
    while (n-- > 0) receiveByte();
  }
}

// Probes with 04h until the partner answers; the answer, or NO_BYTE after
// PROBES_PER_ATTEMPT silent probes. *aborted is set on Esc.
uint16_t probePartner(int* aborted) {
  for (int probe = 0; probe < PROBES_PER_ATTEMPT; ++probe) {
    sendByte(READY_TO_SEND);
    if (waitForRing(1, deadlineAfter(PROBE_WINDOW_MS), 0)) return receiveByte();
    if (escPressed()) {
      *aborted = 1;
      return NO_BYTE;
    }
  }
  return NO_BYTE;
}

// Waits up to waitMs for the partner's byte. 1 when one is in the ring; -1
// when the time is up; 0 with resultCode 20 on Esc, or 8 when the
// partner's DSR goes off (it can no longer answer).
int awaitPartnerByte(uint32_t waitMs) {
  uint64_t deadline = deadlineAfter(waitMs);
  for (int watchKeys = 0;; watchKeys = 1) {
    uint64_t slice = deadlineAfter(watchKeys ? PARTNER_WAIT_SLICE_MS : PARTNER_FIRST_SLICE_MS);
    if (waitForRing(1, slice < deadline ? slice : deadline, watchKeys)) return 1;
    if (escPressed()) {
      resultCode = ERR_COPY_ABORTED;
      return 0;
    }
    if (!dsrOn()) {
      resultCode = ERR_COMMUNICATION;
      return 0;
    }
    if (clockMonotonicMs() >= deadline) return -1;
  }
}

void sendRequestBytes() {
  uint16_t count =
      static_cast<uint16_t>(FRAME_HEADER + (requestFrame.length[0] << 8 | requestFrame.length[1]));
  const uint8_t* bytes = &requestFrame.type;
  uint8_t sum = 0;
  for (uint16_t i = 0; i < count; ++i) {
    sendByte(bytes[i]);
    sum = static_cast<uint8_t>(sum + bytes[i]);
  }
  sendByte(static_cast<uint8_t>(~sum));
}

// Waits for the partner's 04h, dropping every other byte. 1 when it came;
// 0 with resultCode 20 on Esc, or 8 when the partner's DSR is off or it
// has not come within announcementWaitMs.
int awaitReadyToSend() {
  if (announcementTaken) {
    announcementTaken = 0;
    return 1;
  }
  uint64_t deadline = deadlineAfter(announcementWaitMs(lineBaud()));
  for (;;) {
    uint16_t b = receiveByte();
    if (b == READY_TO_SEND) return 1;
    if (escPressed()) {
      resultCode = ERR_COPY_ABORTED;
      return 0;
    }
    if ((b == NO_BYTE && !dsrOn()) || clockMonotonicMs() >= deadline) {
      resultCode = ERR_COMMUNICATION;
      return 0;
    }
  }
}

// Lets an oversized frame pass until the line is quiet, so that its data
// is not mistaken for the partner's next 04h.
void skipOversizedFrame() {
  uint64_t limit = deadlineAfter(frameBodyWaitMs(ANSWER_DATA_MAX, lineBaud()));
  for (;;) {
    emptyRing();
    uint64_t quiet = deadlineAfter(BYTE_WAIT_MS);
    if (quiet > limit) quiet = limit;
    if (!waitForRing(1, quiet, 0) || clockMonotonicMs() >= limit) return;
  }
}

// One reception after the partner's 04h: 1 when a good frame is in
// answerFrame.
int takeFrame() {
  emptyRing();
  maskForPacket();
  sendByte(ACK);
  if (!waitForRing(FRAME_HEADER, deadlineAfter(FRAME_HEADER_WAIT_MS), 0)) {
    unmaskAfterPacket();
    return 0;
  }
  answerFrame.type = static_cast<uint8_t>(receiveByte());
  answerFrame.length[0] = static_cast<uint8_t>(receiveByte());
  answerFrame.length[1] = static_cast<uint8_t>(receiveByte());
  uint16_t n = answerLength();
  if (n > ANSWER_DATA_MAX) {
    skipOversizedFrame();
    unmaskAfterPacket();
    return 0;
  }
  waitForRing(static_cast<uint16_t>(n + 1), deadlineAfter(frameBodyWaitMs(n, lineBaud())), 0);
  unmaskAfterPacket();
  if (ringCount() != n + 1) return 0;
  for (uint16_t i = 0; i <= n; ++i) answerFrame.data[i] = static_cast<uint8_t>(receiveByte());
  if (frameChecksum(&answerFrame.type, static_cast<uint16_t>(FRAME_HEADER + n)) !=
      answerFrame.data[n])
    return 0;
  sendByte(ACK);
  return 1;
}

}  // namespace

void setRequest(uint8_t type, uint16_t dataLength) {
  requestFrame.type = type;
  requestFrame.length[0] = static_cast<uint8_t>(dataLength >> 8);
  requestFrame.length[1] = static_cast<uint8_t>(dataLength & 0xFF);
}

uint16_t answerLength() {
  return static_cast<uint16_t>(answerFrame.length[0] << 8 | answerFrame.length[1]);
}

uint8_t frameChecksum(const uint8_t* bytes, uint16_t count) {
  uint8_t sum = 0;
  for (uint16_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return static_cast<uint8_t>(~sum & 0xFF);
}

int lineReady() {
  if (!dsrOn()) {
    setModemControl(0x00);
    setModemControl(MODEM_LINES_ON);
    if (!dsrOn()) return 0;
  }
  delayTenths(0);
  emptyRing();
  announcementTaken = 0;
  return 1;
}

int sendFrame() {
  if (!lineReady() || (requestFrame.length[0] << 8 | requestFrame.length[1]) > REQUEST_DATA_MAX) {
    resultCode = ERR_COMMUNICATION;
    return 0;
  }
  resultCode = 0;
  for (int attempt = 0; attempt < FRAME_ATTEMPTS; ++attempt) {
    lineReady();
    int aborted = 0;
    uint16_t answer = probePartner(&aborted);
    if (aborted) {
      resultCode = ERR_COPY_ABORTED;
      return 0;
    }
    if (answer == NO_BYTE) {
      resultCode = ERR_COMMUNICATION;
      return 0;
    }
    if (answer != ACK) continue;
    sendRequestBytes();
    int came = awaitPartnerByte(frameAckWaitMs(
        static_cast<uint32_t>(requestFrame.length[0] << 8 | requestFrame.length[1]), lineBaud()));
    if (came == 0) return 0;
    if (came < 0) continue;  // the frame or its 06h was lost: it goes again
    uint16_t verdict = receiveByte();
    if (verdict == ACK) return 1;
    if (verdict == READY_TO_SEND) {
      announcementTaken = 1;
      return 1;
    }
  }
  resultCode = ERR_COMMUNICATION;
  return 0;
}

int receiveFrame() {
  resultCode = 0;
  int received = 0;
  for (int attempt = 0; attempt < FRAME_ATTEMPTS && !received; ++attempt) {
    if (!awaitReadyToSend()) {
      if (resultCode == ERR_COPY_ABORTED) return 0;
      break;
    }
    received = takeFrame();
    if (received) break;
    if (!lineReady()) {
      resultCode = ERR_COMMUNICATION;
      break;
    }
    sendByte(NAK);
  }
  if (!received && resultCode == 0) resultCode = ERR_COMMUNICATION;
  lineReady();
  return resultCode == 0;
}

int exchange() { return sendFrame() && receiveFrame(); }
