// The packet exchange: checksummed frames wrapped in a handshake of single
// control bytes. The PC always speaks first: it sends requestFrame and then
// receives the partner's answer into answerFrame (exchange).
//
// Frame on the wire: type, data length N (high byte, low byte), N data
// bytes, checksum = NOT (8-bit sum of type, length and data).
// Handshake: PC 04h, partner 06h, PC frame, partner 06h; partner 04h, PC 06h,
// partner frame, PC 06h (or 0Ah: partner starts again with its 04h).
//
// Failures leave resultCode 8 "Communication error!" or 20 "Copy aborted...."
// (Esc during a wait for the partner). Every wait has a deadline (waits.h);
// keys other than Esc typed during a wait stay in the keyboard queue.
#pragma once
#include <cstdint>

constexpr uint8_t READY_TO_SEND = 0x04;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x0A;

constexpr int FRAME_ATTEMPTS = 8;
constexpr int PROBES_PER_ATTEMPT = 8;
constexpr uint16_t REQUEST_DATA_MAX = 523;
constexpr uint16_t ANSWER_DATA_MAX = 524;

struct RequestFrame {
  uint8_t type;
  uint8_t length[2];  // big-endian
  uint8_t data[REQUEST_DATA_MAX];
};

struct AnswerFrame {
  uint8_t type;
  uint8_t length[2];                  // big-endian
  uint8_t data[ANSWER_DATA_MAX + 1];  // data, then the received checksum
};

extern RequestFrame requestFrame;
extern AnswerFrame answerFrame;

// Sets requestFrame's type and data length (the caller fills the data).
void setRequest(uint8_t type, uint16_t dataLength);
// The data length answerFrame announces.
uint16_t answerLength();

// NOT (sum of count bytes modulo 256), low 8 bits.
uint8_t frameChecksum(const uint8_t* bytes, uint16_t count);

// 1 when the partner's DSR is on (dropping and raising DTR and RTS once if
// it is off), after a short pause and with the receive ring emptied; 0 when
// DSR stays off.
int lineReady();
// Sends requestFrame with its handshake. 1 when the partner acknowledged
// it (its 04h in place of the 06h also counts: it announces an answer only
// to a frame it has taken). A frame whose verdict does not come within
// frameAckWaitMs is sent again, as the next of its 8 attempts. 0 with
// resultCode 8 (line down, no answer to the probes, 8 attempts refused or
// unanswered, a data length beyond the buffer) or 20 (Esc).
int sendFrame();
// Receives one frame into answerFrame, acknowledging it. 1 when received;
// 0 with resultCode 8 (8 bad frames, the line lost, or no 04h within
// announcementWaitMs) or 20 (Esc; then the ring is left as it is). A frame announcing more than
// ANSWER_DATA_MAX data bytes is rejected like a bad one.
int receiveFrame();
// sendFrame, then receiveFrame if it succeeded; 1 or 0 as they leave it.
int exchange();
