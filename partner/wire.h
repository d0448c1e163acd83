// The partner's side of the line protocol: frames and the handshake.
//
// Frame: type, length high, length low, data, and a checksum that is the
// one's complement of the 8-bit sum of all bytes before it. Control bytes:
// 04h (the sender has a frame), 06h (go ahead; or: frame received), 0Ah
// (frame bad, send it again).
//
// The PC speaks first. The partner answers its 04h with 06h, takes the
// frame, and acknowledges a good one with 06h, followed at once by the 04h
// that announces the answer (one write); a bad frame gets 0Ah. On the PC's
// 06h the answer frame goes out; a 0Ah has it announced and sent again.
// An answer the PC has not fetched is announced again every second (up to
// ANNOUNCE_REPEATS times). When the PC repeats a request whose answer is
// still waiting (it missed the partner's 06h), the request is acknowledged
// again and not carried out twice. A frame that stops arriving is rejected
// with 0Ah after a short silence; a lone 04h followed by silence is a
// repeated probe and is answered with 06h again.
//
// The engine does no input or output itself: bytes go in through
// wireInput, time passes through wireTick, and the bytes to send collect
// in wireOutput for the caller to write. Times are in microseconds.
#ifndef PARTNER_WIRE_H
#define PARTNER_WIRE_H

#include <cstdint>
#include <vector>

const uint8_t READY_TO_SEND = 0x04;
const uint8_t ACK = 0x06;
const uint8_t NAK = 0x0A;

// Largest request data the partner takes; longer frames are read to their
// end and rejected.
const int REQUEST_CAPACITY = 1024;
// Silence inside a frame after which it is rejected (or a lone 04h taken as
// a repeated probe).
const int64_t FRAME_GAP_US = 40000;
// Wait for the frame after a 06h to its probe before giving up on it.
const int64_t FRAME_START_US = 1000000;
// Interval of repeated answer announcements, and wait for the PC's verdict
// on a sent answer frame.
const int64_t ANNOUNCE_US = 1000000;
const int ANNOUNCE_REPEATS = 30;

// Bytes to send, appended by the engine; the caller removes what it wrote.
extern std::vector<uint8_t> wireOutput;

// When set, every good request passes through the first (its type, data and
// length, which it may change up to REQUEST_CAPACITY) before it is served,
// and every answer through the second before it is framed: in-process tests
// use them to play a partner that answers what no real one would. nullptr
// leaves requests and answers alone.
struct Answer;
extern void (*wireRequestFilter)(uint8_t requestType, uint8_t* data, int* length);
extern void (*wireAnswerFilter)(uint8_t requestType, Answer* answer);

// Forgets any frame in progress and any answer held, and restarts the
// fault counts.
void wireReset();

// Takes n received bytes, all arriving at time now.
void wireInput(const uint8_t* bytes, int n, int64_t now);

// Lets time pass: rejects stalled frames, repeats announcements.
void wireTick(int64_t now);

// When wireTick next has something to do, or -1.
int64_t wireDeadline();

// Checksum of a frame's bytes before its checksum byte.
uint8_t frameChecksum(const uint8_t* bytes, int n);

#endif
