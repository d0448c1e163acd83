// The link's waits. The protocol's counted polls are deadlines in real
// time, so that they last as long on every machine; each wait blocks until
// data arrives or its deadline passes.
#pragma once
#include <cstdint>

// receiveByte: 13 passes of 3000 polls.
constexpr uint32_t BYTE_WAIT_MS = 100;
// sendFrame: the window for the partner's answer to one 04h probe
// (500 polls with a short pause between).
constexpr uint32_t PROBE_WINDOW_MS = 100;
// receiveFrame: type and length after our 06h (65,536 polls).
constexpr uint32_t FRAME_HEADER_WAIT_MS = 1000;
// The waits for the partner (its 06h after a frame, its 04h before an
// answer) look again at the keyboard and at DSR this often.
constexpr uint32_t PARTNER_WAIT_SLICE_MS = 250;
// Their first slice watches the line alone (the partner answers at once
// as a rule, and watching the keyboard too costs system calls); the
// keyboard is looked at when it ends.
constexpr uint32_t PARTNER_FIRST_SLICE_MS = 100;

// Bits on the line per byte: start, 8 data, stop.
constexpr uint32_t BITS_PER_BYTE = 10;

// receiveFrame: data and checksum of a frame of dataLength bytes
// (65,535 polls): 1 s plus twice the time of dataLength + 1 bytes.
constexpr uint32_t frameBodyWaitMs(uint32_t dataLength, uint32_t baud) {
  return 1000 + 2 * (dataLength + 1) * BITS_PER_BYTE * 1000 / (baud ? baud : 1);
}

// The time of count bytes on the line at baud, in milliseconds (rounded up).
constexpr uint32_t lineTimeMs(uint32_t count, uint32_t baud) {
  return (count * BITS_PER_BYTE * 1000 + (baud ? baud : 1) - 1) / (baud ? baud : 1);
}

// sendFrame: the partner's 06h after a frame of dataLength bytes. It checks
// the sum and answers at once; the frame itself may still be on the line.
constexpr uint32_t PARTNER_ACK_MS = 5000;
constexpr uint32_t frameAckWaitMs(uint32_t dataLength, uint32_t baud) {
  return PARTNER_ACK_MS + 2 * lineTimeMs(dataLength + 4, baud);
}
// receiveFrame: the partner's 04h before its answer. It first carries out
// the request (a Macintosh writing to, or ejecting, a floppy disk takes
// seconds); bytes dropped in front of the 04h may take a frame's time.
constexpr uint32_t PARTNER_WORK_MS = 10000;
constexpr uint32_t announcementWaitMs(uint32_t baud) {
  return PARTNER_WORK_MS + 2 * lineTimeMs(4 + 524 + 1, baud);
}
