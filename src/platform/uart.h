// The serial ports: COM1 and COM2 as the BIOS and an 8250 UART with an 8259
// interrupt controller present them, backed by host serial devices.
//
// Principles of operation
//   COM1 and COM2 are the devices named by ZTMAC_COM1 and ZTMAC_COM2
//   (defaults /dev/ttyS0, /dev/ttyS1); a pseudo-terminal works like a real
//   port; only a character device counts (a regular file named by mistake,
//   or the terminal the program runs on, is left untouched). The first look
//   at the BIOS port table opens both: a port whose device opens gets
//   its usual base address (3F8h, 2F8h) in the table, one that does not
//   gets 0, and the table then stays as it is, as the BIOS fixes it at
//   boot. A port whose device goes away (the other end of a pseudo-terminal
//   closed) stays in the table with DSR off; each later look at its table
//   word tries to open the device again, and refuses a terminal that is
//   now some process's controlling terminal (a pseudo-terminal's name
//   taken by a window's shell, for instance).
//
//   The UART is a small register file at base + offset. Loading the divisor
//   latch and the line control sets the host line (termios, raw, at
//   115200 / divisor baud); the modem-control register drives DTR and RTS;
//   the modem-status register reports DSR (on a pseudo-terminal or anything
//   else without modem lines: on while the other end is open). Bytes written
//   to the transmit register are gathered and written with one system call
//   when the program next looks at the line or 1 KiB has gathered; output
//   the other end does not take within twice its time on the line and a
//   second is lost, as on a line nobody listens to. ZTMAC_DSR=ignore makes
//   DSR read on while the device is open.
//
//   The receive interrupt is delivered when the program looks at the line
//   (uartPoll, uartWait): what the device holds is read and, while the
//   port's interrupt enable has bit 0 set, OUT2 is on, the port's line is
//   unmasked at the interrupt controller and a handler is installed at its
//   vector, the handler runs once per byte and takes it from the receive
//   register. Otherwise the bytes stay where they are, as in the UART.
//   A look that begins less than a byte time (50 us) after a read found
//   the device empty reads nothing, not even after writing the gathered
//   output, however long that write takes: no answer to it can have come
//   by its end, so the device counts as found empty then; a byte already
//   under way is seen at the next look or wait.
//   There is no thread: nothing happens between two calls. A wait that
//   watches the line alone reads a second, blocking opening of the device
//   whose reads end at the first byte or after a tenth of a second, so
//   that one system call both waits and takes the bytes; a wait that also
//   watches the keyboard, or has less time left, polls both.
//
//   A port whose device never opened is a register file with nothing behind
//   it: writes are kept, nothing is received, DSR is off.
//
//   An opened device is this program's alone while it is open (flock, a
//   lock file in the lock folder, TIOCEXCL: platform/portlock.h); a device
//   another program holds does not open, and its settings are not touched.
#pragma once
#include <cstdint>

constexpr int UART_PORTS = 2;
constexpr uint16_t UART_COM1_BASE = 0x3F8;  // IRQ 4, vector 0Ch
constexpr uint16_t UART_COM2_BASE = 0x2F8;  // IRQ 3, vector 0Bh
constexpr const char* UART_COM1_VARIABLE = "ZTMAC_COM1";
constexpr const char* UART_COM2_VARIABLE = "ZTMAC_COM2";
// "ignore": DSR reads on while the port's device is open, for cables and
// adapters that carry no DSR (a partner that goes away is then noticed only
// by the link's time-outs). Read when the devices are opened.
constexpr const char* UART_DSR_VARIABLE = "ZTMAC_DSR";
constexpr const char* UART_COM1_DEFAULT = "/dev/ttyS0";
constexpr const char* UART_COM2_DEFAULT = "/dev/ttyS1";

// Register offsets from the base address.
constexpr uint16_t UART_DATA = 0;              // receive / transmit; divisor low with DLAB
constexpr uint16_t UART_INTERRUPT_ENABLE = 1;  // divisor high with DLAB
constexpr uint16_t UART_INTERRUPT_ID = 2;
constexpr uint16_t UART_LINE_CONTROL = 3;
constexpr uint16_t UART_MODEM_CONTROL = 4;
constexpr uint16_t UART_LINE_STATUS = 5;
constexpr uint16_t UART_MODEM_STATUS = 6;
constexpr uint16_t UART_SCRATCH = 7;

// Register bits.
constexpr uint8_t LCR_DLAB = 0x80;
constexpr uint8_t MCR_DTR = 0x01;
constexpr uint8_t MCR_RTS = 0x02;
constexpr uint8_t MCR_OUT2 = 0x08;
constexpr uint8_t IER_RECEIVED_DATA = 0x01;
constexpr uint8_t LSR_DATA_READY = 0x01;
constexpr uint8_t LSR_TRANSMIT_EMPTY = 0x20;
constexpr uint8_t MSR_CTS = 0x10;
constexpr uint8_t MSR_DSR = 0x20;
constexpr uint8_t MSR_DCD = 0x80;

// The UART's input clock divided by 16: baud = UART_CLOCK_BAUD / divisor.
constexpr uint32_t UART_CLOCK_BAUD = 115200;

// --- BIOS ---------------------------------------------------------------

// The BIOS data-area word of port index (0 = COM1, 1 = COM2): its base
// address, or 0 when the port is absent (also for an index out of range).
// The first call of this or uartPortCount opens the devices; for a port
// that is present but whose device has gone away, each call tries to open
// the device again (the word itself never changes).
uint16_t biosSerialPortWord(int index);
// The number of serial ports the BIOS found (the equipment word's bits 9-11):
// the count of nonzero table words, 0-2. Opens the devices like
// biosSerialPortWord. Called once at start-up.
int uartPortCount();
// Why the device of port index (0 = COM1, 1 = COM2) did not open when last
// tried: 1 with the reason in text (the system's error text; for a refused
// permission, the group the device belongs to and how to join it); 0 when
// it is open or was never tried.
int uartOpenFailure(int index, char* text, int size);
// The host device of port index (ZTMAC_COM1 / ZTMAC_COM2 or the default).
const char* uartDevicePath(int index);
// Why the port's device is not open: the PID of the program that holds it,
// -1 when some program holds it whose PID is unknown, 0 when none does (or
// the device is open). Opens the devices like biosSerialPortWord.
int uartPortHolder(int index);

// --- UART and interrupt controller registers -----------------------------

// Reads the register at I/O address port (base + offset). Reading the data
// register takes the next received byte. Addresses of no present port read
// FFh, as an empty bus does.
uint8_t uartRead(uint16_t port);
// Writes the register at I/O address port. Writes to an address of no port
// are ignored.
void uartWrite(uint16_t port, uint8_t value);
// The number of register writes made to the port at base since start or
// uartReset (for tests that check that no register was touched).
uint32_t uartWriteCount(uint16_t base);

// The interrupt controller's mask register (port 21h): bit n set masks IRQ n.
uint8_t picReadMask();
void picWriteMask(uint8_t mask);
// Non-specific end of interrupt (20h to port 20h).
void picEndOfInterrupt();

using InterruptHandler = void (*)();
// The interrupt vector table (the DOS get/set vector services), for the
// serial lines' vectors 0Bh and 0Ch; other vectors are kept but never run.
void setInterruptVector(uint8_t vector, InterruptHandler handler);
InterruptHandler getInterruptVector(uint8_t vector);

// --- Looking at the line ---------------------------------------------------

// Writes the gathered output of the port at base, then takes what its
// device holds now without waiting and delivers it (see above).
void uartPoll(uint16_t base);

enum UartWaitResult {
  UART_WAIT_DATA = 1,     // bytes arrived (delivered, or waiting in the UART)
  UART_WAIT_KEY = 2,      // a key was typed during the wait (only when watchKeyboard)
  UART_WAIT_TIMEOUT = 3,  // the deadline passed
  UART_WAIT_HANGUP = 4,   // the other end is gone: nothing more can come
};
// Writes the gathered output, then blocks until bytes arrive on the port at
// base, a key is typed (when watchKeyboard is 1: it joins the keyboard
// queue; keys already waiting there do not end the wait), the line hangs up, or
// the monotonic clock (clockMonotonicMs) reaches deadlineMs, or a stop is
// asked for (hostStopRequested: it ends as the deadline does). Never spins:
// a port with nothing behind it, or whose received bytes cannot be
// delivered, just waits for a key or the deadline.
UartWaitResult uartWait(uint16_t base, uint64_t deadlineMs, int watchKeyboard);

// 1 while the device of the port at base is open and its other end is
// there (DSR as the modem-status register shows it).
int uartLineUp(uint16_t base);
// Test fault: port index (0 = COM1) reports DSR off whatever its other end
// does, as a cable without the DSR wire (ZTMAC_DSR=ignore still turns it
// on). Cleared by uartReset.
void uartCutDsr(int index, int cut);

// --- Life cycle ---------------------------------------------------------------

// Puts every opened device's line settings back as they were when it was
// opened and removes the devices' lock files. Safe in a signal handler;
// also runs at exit and on the fatal signals once a device has been opened.
void uartRestoreLines();
// Writes gathered output, restores and closes the devices, and forgets the
// port table and the registers, so that the next look at the table opens
// the devices named by the environment afresh. For tests.
void uartReset();
