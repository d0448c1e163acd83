// The serial port driver: the only code that programs the UART and the
// interrupt controller. It sets rate and line format, drives the modem
// lines, sends bytes by polling the transmitter, and receives bytes either
// by polling the receiver or through a receive interrupt handler that fills
// a 1024-byte ring. It knows nothing of frames.
//
// Calling order: set serialPort.portIndex, openPortPolled, then (once a port
// is found) enableReceiveInterrupt; only then do receiveByte and ringCount
// see received data through the ring. maskForPacket and unmaskAfterPacket
// come in pairs around one frame reception.
#pragma once
#include <cstdint>

constexpr uint16_t NO_BYTE = 256;  // receiveByte: nothing came in time
constexpr uint16_t RING_SIZE = 1024;
constexpr uint16_t RING_MASK = RING_SIZE - 1;
constexpr int RATE_COUNT = 9;
constexpr uint16_t RESET_RATE_INDEX = 5;  // 9600 baud, used by every reset
constexpr uint8_t LINE_8N1 = 0x03;

// Modem-control values and the bits the packet layer reads.
constexpr uint8_t MODEM_LINES_ON = 0x03;         // DTR, RTS; OUT2 off
constexpr uint8_t MODEM_LINES_INTERRUPT = 0x0B;  // DTR, RTS, OUT2
constexpr uint8_t MODEM_OUT2 = 0x08;
constexpr uint16_t STATUS_DSR = 0x0020;  // in readLineStatus's low byte

struct SerialPort {
  uint16_t portIndex;         // 0 = COM1, 1 = COM2; set by the callers
  uint16_t portBase;          // UART base from the BIOS table; 0: absent
  uint8_t irqEnableMask;      // AND mask that unmasks the port's line
  uint8_t irqVector;          // 0Bh (IRQ 3) or 0Ch (IRQ 4)
  uint8_t startupMask;        // controller mask saved at start-up
  uint8_t packetMask;         // controller mask saved around a frame
  uint16_t interruptReceive;  // 0: poll the UART; 1: read the ring
  uint16_t pollCount;         // inner count of the receive wait; never changed
  uint16_t ringHead;          // written only by the handler (and enableReceiveInterrupt)
  uint16_t ringTail;          // written only by the readers
  uint8_t receiveRing[RING_SIZE];
};

extern SerialPort serialPort;

// Divisor latch values by rate index 0-8 (300 ... 57600 baud).
extern const uint16_t divisorTable[RATE_COUNT];

// Selects the port serialPort.portIndex names, loads the divisor of
// rateIndex and the line format, turns DTR and RTS on, turns the UART's
// interrupts off, masks IRQ 3 and 4, and sets polled receive. Returns the
// BIOS port-table word: 0 when the port is absent, and then no UART
// register is written (the controller mask still is).
uint16_t openPortPolled(uint16_t rateIndex, uint8_t lineControl);
// Switches the open port to interrupt receive: handler installed, the
// port's line unmasked, ringHead 0, OUT2 and the received-data interrupt on.
void enableReceiveInterrupt();
// The receive interrupt: takes one byte from the UART into the ring.
void receiveInterruptHandler();

// Waits until the transmitter takes a byte, then hands it over.
void sendByte(uint8_t value);
// The next received byte (0-255), or NO_BYTE when none came within the
// byte wait (waits.h).
uint16_t receiveByte();
// Unread bytes in the ring, 0-1023, after taking what the line holds.
uint16_t ringCount();
// Writes the modem-control register; in interrupt receive OUT2 is forced
// on so that the receive interrupt stays connected.
void setModemControl(uint8_t value);
// Line-status register in the high byte, modem-status register in the low.
uint16_t readLineStatus();

// Masks every line but IRQ 3 and 4 for a frame reception, keeping the
// earlier mask in packetMask; unmaskAfterPacket puts it back exactly.
void maskForPacket();
void unmaskAfterPacket();
// The controller mask of start-up: kept once, put back at exit.
void saveStartupMask();
void restoreStartupMask();

// --- Waiting on the ring (the counted polls as deadlines) -----------------

// Waits until the ring holds at least count bytes or the monotonic clock
// (clockMonotonicMs) reaches deadlineMs; with watchKeys, also ends when a
// key is waiting. Blocks, never spins; ends at once when the other end has
// gone. 1 when the ring holds count bytes.
int waitForRing(uint16_t count, uint64_t deadlineMs, int watchKeys);
// The line speed of the divisor last loaded, in baud (9600 before any).
uint32_t lineBaud();
