/*
 * Runs the handshake as a three-state machine driven by received bytes and by the clock. wireInput
 * feeds takeByte, which gathers a request frame; frameComplete checks it, has serveRequest carry
 * it out and keeps the framed answer in wire until the PC confirms it or moves on. wireTick
 * handles silences, and wireDeadline tells the caller when to call it next. All state sits in the
 * single wire object, so calls must not overlap.
 */
#include "partner/wire.h"

#include <cstdio>
#include <cstring>

#include "partner/log.h"
#include "partner/options.h"
#include "partner/requests.h"

std::vector<uint8_t> wireOutput;
void (*wireRequestFilter)(uint8_t, uint8_t*, int*) = nullptr;
void (*wireAnswerFilter)(uint8_t, Answer*) = nullptr;

namespace {

enum WireState {
  WAITING,    // no frame arriving; an answer may be held
  RECEIVING,  // a request frame is arriving (after our 06h to its 04h)
  SENT        // the answer frame went out; waiting for the PC's verdict
};

const int FRAME_CAPACITY = 3 + REQUEST_CAPACITY + 1;

struct Wire {
  int state;
  // The request frame arriving.
  uint8_t frame[FRAME_CAPACITY];
  int received;
  int expected;  // whole frame length once the header is in, else 0
  int64_t lastByte;
  // Start of the wait in RECEIVING (for the first byte) and in SENT (for the verdict).
  int64_t since;
  // The answer held until the PC has it.
  int held;
  int fetched;  // the PC has asked for it (06h) at least once
  // Last request carried out, as received, kept to recognise a repeat.
  uint8_t request[FRAME_CAPACITY];
  int requestLength;
  uint8_t answer[3 + ANSWER_CAPACITY + 1];
  int answerLength;
  int64_t nextAnnounce;
  int announces;
  // Fault counters.
  long acks;
  long frames;
  long requests;
};

Wire wire = {};

void emit(uint8_t b) { wireOutput.push_back(b); }

void note(const char* text, long n) {
  char line[96];
  snprintf(line, sizeof line, "%s %ld", text, n);
  logNote(line);
}

void sendAck() {
  // Counts dropped ACKs too, so a setting of 3 drops the 3rd, 6th and 9th. Zero turns the fault
  // off and is tested first, which avoids a division by zero.
  wire.acks++;
  if (partnerOptions.dropAckEvery && wire.acks % partnerOptions.dropAckEvery == 0) {
    note("fault: dropped ACK", wire.acks);
    return;
  }
  emit(ACK);
}

void announce(int64_t now) {
  emit(READY_TO_SEND);
  wire.nextAnnounce = now + ANNOUNCE_US;
}

void sendAnswer(int64_t now) {
  wire.frames++;
  wire.fetched = 1;
  // Set before the faults are applied: a dropped frame still waits in SENT, and the timeout there
  // offers the answer again.
  wire.state = SENT;
  wire.since = now;
  if (partnerOptions.dropFrameEvery && wire.frames % partnerOptions.dropFrameEvery == 0) {
    note("fault: dropped answer frame", wire.frames);
    return;
  }
  wireOutput.insert(wireOutput.end(), wire.answer, wire.answer + wire.answerLength);
  if (partnerOptions.corruptEvery && wire.frames % partnerOptions.corruptEvery == 0) {
    // Inverting the checksum byte always makes it wrong, whatever the data.
    wireOutput.back() ^= 0xFF;
    note("fault: corrupted answer frame", wire.frames);
  }
}

void startReceiving(int64_t now) {
  wire.state = RECEIVING;
  wire.received = 0;
  wire.expected = 0;
  wire.since = wire.lastByte = now;
}

void reject(const char* why, int64_t now) {
  logNote(why);
  emit(NAK);
  wire.state = WAITING;
  // Puts off the announcement of a held answer, leaving the PC an interval to resend its frame.
  if (wire.held) wire.nextAnnounce = now + ANNOUNCE_US;
}

void buildAnswer(const Answer* a) {
  uint8_t* f = wire.answer;
  f[0] = a->type;
  // Length goes high byte first: 300 is sent as 01h 2Ch, and the whole frame is 304 bytes.
  f[1] = static_cast<uint8_t>(a->length >> 8);
  f[2] = static_cast<uint8_t>(a->length);
  memcpy(f + 3, a->data, a->length);
  f[3 + a->length] = frameChecksum(f, 3 + a->length);
  wire.answerLength = 4 + a->length;
}

void frameComplete(int64_t now) {
  // Must come before the checksum test, since bytes beyond FRAME_CAPACITY were counted but not
  // stored.
  if (wire.expected > FRAME_CAPACITY)
    return reject("rejected: frame longer than the partner takes", now);
  wire.requests++;
  if (partnerOptions.dropRequestEvery && wire.requests % partnerOptions.dropRequestEvery == 0) {
    note("fault: dropped request frame", wire.requests);
    wire.state = WAITING;
    return;
  }
  const int n = wire.expected;
  if (frameChecksum(wire.frame, n - 1) != wire.frame[n - 1])
    return reject("rejected: bad checksum", now);
  // An identical request counts as a repeat only while its answer is unfetched; after that it is a
  // new request and is carried out again.
  const bool repeated = wire.held && !wire.fetched && n == wire.requestLength &&
                        memcmp(wire.frame, wire.request, n) == 0;
  if (!repeated) {
    static Answer a;
    static uint8_t data[REQUEST_CAPACITY];
    int length = n - 4;
    const uint8_t* request = wire.frame + 3;
    if (wireRequestFilter && length <= REQUEST_CAPACITY) {
      // The filter works on a copy, so wire.frame keeps the bytes as received for the repeat
      // comparison.
      memcpy(data, request, length);
      wireRequestFilter(wire.frame[0], data, &length);
      request = data;
    }
    serveRequest(wire.frame[0], request, length, &a);
    if (wireAnswerFilter) wireAnswerFilter(wire.frame[0], &a);
    buildAnswer(&a);
    memcpy(wire.request, wire.frame, n);
    wire.requestLength = n;
    wire.held = 1;
    wire.fetched = 0;
    wire.announces = 0;
  } else {
    logNote("repeated request: acknowledged again, not carried out twice");
  }
  sendAck();
  announce(now);
  wire.state = WAITING;
}

void takeByte(uint8_t b, int64_t now) {
  switch (wire.state) {
    case WAITING:
      if (b == READY_TO_SEND) {
        // An unfetched answer stays held, because the frame about to arrive may be the same
        // request repeated.
        if (wire.fetched) wire.held = 0;  // the PC has moved on to a new request
        sendAck();
        startReceiving(now);
      } else if (b == ACK && wire.held) {
        sendAnswer(now);
      }
      break;
    case RECEIVING:
      wire.lastByte = now;
      // Inside a frame control values are plain data. An oversized frame is counted to its end but
      // stored only up to capacity, so its tail is not taken for handshake bytes.
      if (wire.received < FRAME_CAPACITY) wire.frame[wire.received] = b;
      wire.received++;
      if (wire.received == 3) wire.expected = 3 + ((wire.frame[1] << 8) | wire.frame[2]) + 1;
      if (wire.expected && wire.received == wire.expected) frameComplete(now);
      break;
    case SENT:
      if (b == ACK) {
        wire.held = 0;
        wire.state = WAITING;
      } else if (b == NAK) {
        wire.state = WAITING;
        // The answer stays held, so the next ACK sends the same frame again.
        announce(now);
      } else if (b == READY_TO_SEND) {
        wire.held = 0;  // the PC has the answer and sends its next request
        sendAck();
        startReceiving(now);
      }
      break;
  }
}

}  // namespace

uint8_t frameChecksum(const uint8_t* bytes, int n) {
  unsigned sum = 0;
  for (int i = 0; i < n; i++) sum += bytes[i];
  // For the bytes 01h 00h 00h the sum is 1 and the checksum FEh.
  return static_cast<uint8_t>(~sum);
}

void wireReset() {
  wire = Wire();
  wire.state = WAITING;
  wireOutput.clear();
}

void wireInput(const uint8_t* bytes, int n, int64_t now) {
  for (int i = 0; i < n; i++) takeByte(bytes[i], now);
}

void wireTick(int64_t now) {
  if (wire.state == RECEIVING) {
    if (wire.received == 0) {
      // No frame followed the 06h, so the wait ends without a NAK; a held answer can be announced
      // again.
      if (now - wire.since >= FRAME_START_US) wire.state = WAITING;
    } else if (now - wire.lastByte >= FRAME_GAP_US) {
      if (wire.received == 1 && wire.frame[0] == READY_TO_SEND) {
        sendAck();  // the PC missed our 06h and probes again
        startReceiving(now);
      } else {
        reject("rejected: frame incomplete", now);
      }
    }
  } else if (wire.state == SENT) {
    if (now - wire.since >= ANNOUNCE_US) {
      wire.state = WAITING;  // no verdict came: offer the answer again
      announce(now);
      wire.announces++;
    }
  } else if (wire.held && wire.announces < ANNOUNCE_REPEATS && now >= wire.nextAnnounce) {
    announce(now);
    wire.announces++;
  }
}

// Mirrors the conditions of wireTick and must change with them, or the caller would wake too early
// or sleep past a timeout.
int64_t wireDeadline() {
  if (wire.state == RECEIVING) {
    return wire.received == 0 ? wire.since + FRAME_START_US : wire.lastByte + FRAME_GAP_US;
  }
  if (wire.state == SENT) return wire.since + ANNOUNCE_US;
  if (wire.held && wire.announces < ANNOUNCE_REPEATS) return wire.nextAnnounce;
  return -1;
}
