/*
 * Programs a PC serial port and the interrupt controller, and moves single bytes in both
 * directions. Everything works on the shared serialPort record: openPortPolled fills in the port's
 * base, mask and vector, and the other register accesses build on that base. Received bytes take
 * one of two paths, chosen by interruptReceive: straight from the UART, or through the ring that
 * receiveInterruptHandler fills and receiveByte empties. Sending polls the transmitter in both
 * modes.
 */
#include "link/serial.h"

#include "link/waits.h"
#include "platform/clock.h"
#include "platform/uart.h"

SerialPort serialPort = {0, UART_COM1_BASE, 0xEF, 0x0C, 0, 0, 0, 3000, 0, 0, {}};

const uint16_t divisorTable[RATE_COUNT] = {
    384,  // 0: 300 baud
    192,  // 1: 600
    96,   // 2: 1200
    48,   // 3: 2400
    24,   // 4: 4800
    12,   // 5: 9600
    6,    // 6: 19200
    3,    // 7: 38400
    2,    // 8: 57600
};

namespace {

constexpr uint16_t COM2_BASE = 0x2F8;
constexpr uint8_t IRQ3_ENABLE = 0xF7;
constexpr uint8_t IRQ4_ENABLE = 0xEF;
constexpr uint8_t IRQ3_VECTOR = 0x0B;
constexpr uint8_t IRQ4_VECTOR = 0x0C;
constexpr uint8_t IRQ3_AND_4 = 0x18;
constexpr uint8_t ALL_BUT_IRQ3_AND_4 = 0xE7;

// Changes only when a port is found, so lineBaud keeps the previous rate after a failed open.
uint16_t loadedDivisor = 12;

uint16_t reg(uint16_t offset) { return static_cast<uint16_t>(serialPort.portBase + offset); }

// Bytes in the ring, without looking at the line.
inline uint16_t ringFill() {
  // The mask undoes the wrap: head 3 and tail 1022 give 5. Equal indices mean empty, so the ring
  // can report at most 1023 bytes.
  return static_cast<uint16_t>((serialPort.ringHead - serialPort.ringTail) & RING_MASK);
}

inline uint8_t takeFromRing() {
  uint8_t value = serialPort.receiveRing[serialPort.ringTail];
  serialPort.ringTail = static_cast<uint16_t>((serialPort.ringTail + 1) & RING_MASK);
  return value;
}

int polledByteReady() { return uartRead(reg(UART_LINE_STATUS)) & LSR_DATA_READY; }

}  // namespace

uint16_t openPortPolled(uint16_t rateIndex, uint8_t lineControl) {
  uint16_t word = biosSerialPortWord(serialPort.portIndex);
  serialPort.portBase = word;
  if (word == COM2_BASE) {
    serialPort.irqEnableMask = IRQ3_ENABLE;
    serialPort.irqVector = IRQ3_VECTOR;
  } else {
    serialPort.irqEnableMask = IRQ4_ENABLE;
    serialPort.irqVector = IRQ4_VECTOR;
  }
  if (word != 0) {
    uint16_t divisor = divisorTable[rateIndex < RATE_COUNT ? rateIndex : RESET_RATE_INDEX];
    // While DLAB is set, the data and interrupt-enable offsets address the divisor latch. 300
    // baud, divisor 384, goes out as 01h and 80h; writing lineControl then ends latch access.
    uartWrite(reg(UART_LINE_CONTROL), LCR_DLAB);
    uartWrite(reg(UART_INTERRUPT_ENABLE), static_cast<uint8_t>(divisor >> 8));
    uartWrite(reg(UART_DATA), static_cast<uint8_t>(divisor & 0xFF));
    uartWrite(reg(UART_LINE_CONTROL), lineControl);
    uartWrite(reg(UART_MODEM_CONTROL), MODEM_LINES_ON);
    loadedDivisor = divisor;
  }
  picWriteMask(picReadMask() | IRQ3_AND_4);
  // With DLAB clear again, this offset is the real interrupt-enable register, no longer the
  // divisor's high byte.
  if (word != 0) uartWrite(reg(UART_INTERRUPT_ENABLE), 0x00);
  serialPort.interruptReceive = 0;
  return word;
}

void enableReceiveInterrupt() {
  serialPort.interruptReceive = 1;
  setInterruptVector(serialPort.irqVector, receiveInterruptHandler);
  // The AND clears one bit only: FFh with EFh gives EFh, opening IRQ 4 and leaving the other lines
  // as they were.
  picWriteMask(picReadMask() & serialPort.irqEnableMask);
  serialPort.ringHead = 0;
  uartWrite(reg(UART_MODEM_CONTROL), MODEM_LINES_INTERRUPT);
  uartWrite(reg(UART_INTERRUPT_ENABLE), IER_RECEIVED_DATA);
}

void receiveInterruptHandler() {
  uint8_t value = uartRead(reg(UART_DATA));
  serialPort.receiveRing[serialPort.ringHead] = value;
  serialPort.ringHead = static_cast<uint16_t>((serialPort.ringHead + 1) & RING_MASK);
  // Without this the controller would hold back further interrupts of this line.
  picEndOfInterrupt();
}

void sendByte(uint8_t value) {
  while (!(uartRead(reg(UART_LINE_STATUS)) & LSR_TRANSMIT_EMPTY)) {
  }
  uartWrite(reg(UART_DATA), value);
}

uint16_t receiveByte() {
  if (serialPort.interruptReceive) {
    if (ringFill() == 0) waitForRing(1, clockMonotonicMs() + BYTE_WAIT_MS, 0);
    return ringFill() ? takeFromRing() : NO_BYTE;
  }
  uint64_t deadline = clockMonotonicMs() + BYTE_WAIT_MS;
  while (!polledByteReady()) {
    UartWaitResult r = uartWait(serialPort.portBase, deadline, 0);
    // The second look at the line status catches a byte that arrived just as the wait ended.
    if (r != UART_WAIT_DATA && !polledByteReady()) return NO_BYTE;
  }
  return uartRead(reg(UART_DATA));
}

uint16_t ringCount() {
  uartPoll(serialPort.portBase);
  return ringFill();
}

void setModemControl(uint8_t value) {
  if (serialPort.interruptReceive) value |= MODEM_OUT2;
  uartWrite(reg(UART_MODEM_CONTROL), value);
}

uint16_t readLineStatus() {
  uint8_t line = uartRead(reg(UART_LINE_STATUS));
  uint8_t modem = uartRead(reg(UART_MODEM_STATUS));
  return static_cast<uint16_t>(line << 8 | modem);
}

void maskForPacket() {
  serialPort.packetMask = picReadMask();
  // The OR can only close lines: A8h becomes EFh, so IRQ 3, already masked, stays masked. There is
  // one saved mask, so a nested call would overwrite it.
  picWriteMask(serialPort.packetMask | ALL_BUT_IRQ3_AND_4);
}

void unmaskAfterPacket() { picWriteMask(serialPort.packetMask); }

void saveStartupMask() { serialPort.startupMask = picReadMask(); }

void restoreStartupMask() { picWriteMask(serialPort.startupMask); }

int waitForRing(uint16_t count, uint64_t deadlineMs, int watchKeys) {
  while (ringFill() < count) {
    UartWaitResult r = uartWait(serialPort.portBase, deadlineMs, watchKeys);
    // Data may have brought fewer than count bytes, so the loop checks again against the same
    // absolute deadline.
    if (r == UART_WAIT_DATA) continue;
    // Bytes that came as the deadline passed still count.
    if (r == UART_WAIT_TIMEOUT) uartPoll(serialPort.portBase);
    return ringFill() >= count;
  }
  return 1;
}

uint32_t lineBaud() { return UART_CLOCK_BAUD / loadedDivisor; }
