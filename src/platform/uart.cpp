#include "platform/uart.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/portlock.h"
#include "platform/signals.h"
#include "platform/stoprequest.h"
#include "platform/terminal.h"

namespace {

constexpr int RECEIVE_BUFFER = 4096;         // what one read takes from the device
constexpr int TRANSMIT_BUFFER = 1024;        // gathered output, written in one go
constexpr uint8_t PIC_POWER_ON_MASK = 0xB8;  // IRQ 3, 4, 5 and 7 masked
// A device found empty (and its other end there) is taken to be still so
// for this long when the program only looks at the line (a wait always
// reads): the packet layer looks several times in a row between two
// handshake steps, and each look would otherwise cost a system call. It is
// less than a byte time at the fastest speed (87 us at 115200 baud), so on
// a real line no answer to what was just written can arrive within it; a
// byte already under way is seen at most this much later.
constexpr int64_t STILL_EMPTY_NS = 50'000;
// A wait for the line reads the device's second, blocking opening: the
// line discipline ends the read at the first byte or after VTIME tenths
// (VMIN 0), so one system call both waits and takes the bytes. Waits
// shorter than that (less the slack) poll instead.
constexpr uint8_t TIMED_READ_TENTHS = 1;
constexpr uint64_t TIMED_READ_MS = TIMED_READ_TENTHS * 100;
constexpr uint64_t TIMED_READ_SLACK_MS = 10;

// Reasons of a failed open besides the errno values.
constexpr int OPEN_NOT_A_LINE = -1;  // not a terminal device
constexpr int OPEN_A_TERMINAL = -2;  // the program's own terminal, or someone's

struct Uart {
  uint16_t base;
  uint8_t irq;
  uint8_t vector;
  const char* variable;
  const char* fallback;
  // Host side.
  int present;        // in the BIOS table
  int openError;      // why the device last failed to open: an errno value or OPEN_NOT_A_LINE...
  int fd;             // -1 when the device is not open
  int waitFd;         // a blocking opening of the same device for timed reads; -1: none
  int modemLines;     // 1: TIOCMGET works (a real port); 0: DSR follows the other end
  int dsrCut;         // test fault: the line carries no DSR
  int hungUp;         // the other end went away; nothing more can come
  int heldBy;         // the last opening found the device in use: its holder, -1 unknown; 0: not
  int64_t emptyAtNs;  // when a read last left the device empty; 0: not known
  int savedValid;
  termios saved;  // the line as it was when opened
  int lineDirty;  // line control written since the line was last set
  uint16_t appliedDivisor;
  uint8_t appliedFormat;
  uint8_t appliedMcr;  // DTR/RTS as last sent to the device
  // Registers.
  uint8_t ier, lcr, mcr, scratch, dll, dlm, rbr, msr;
  uint32_t writes;
  // Received bytes not yet taken from the receive register.
  uint8_t rx[RECEIVE_BUFFER];
  int rxHead, rxCount;
  // Gathered output.
  uint8_t tx[TRANSMIT_BUFFER];
  int txCount;
};

Uart ports[UART_PORTS];
int tableProbed = 0;
int dsrIgnored = 0;  // ZTMAC_DSR=ignore: DSR counts as on while the device is open
int exitHookInstalled = 0;
uint8_t picMask = PIC_POWER_ON_MASK;
InterruptHandler vectors[256];

void initPort(Uart& u, uint16_t base, uint8_t irq, const char* variable, const char* fallback) {
  u.base = base;
  u.irq = irq;
  u.vector = static_cast<uint8_t>(8 + irq);
  u.variable = variable;
  u.fallback = fallback;
  u.present = 0;
  u.openError = 0;
  u.fd = -1;
  u.waitFd = -1;
  u.modemLines = 0;
  u.dsrCut = 0;
  u.hungUp = 0;
  u.heldBy = 0;
  u.emptyAtNs = 0;
  u.savedValid = 0;
  u.lineDirty = 0;
  u.appliedDivisor = 0;
  u.appliedFormat = 0;
  u.appliedMcr = 0;
  u.ier = u.lcr = u.mcr = u.scratch = u.dll = u.dlm = u.rbr = u.msr = 0;
  u.writes = 0;
  u.rxHead = u.rxCount = 0;
  u.txCount = 0;
}

void initPorts() {
  initPort(ports[0], UART_COM1_BASE, 4, UART_COM1_VARIABLE, UART_COM1_DEFAULT);
  initPort(ports[1], UART_COM2_BASE, 3, UART_COM2_VARIABLE, UART_COM2_DEFAULT);
}

struct PortsInit {
  PortsInit() { initPorts(); }
} portsInit;

Uart* portAt(uint16_t address, uint16_t* offset) {
  for (Uart& u : ports) {
    if (address >= u.base && address < u.base + 8) {
      *offset = static_cast<uint16_t>(address - u.base);
      return &u;
    }
  }
  return nullptr;
}

Uart* portWithBase(uint16_t base) {
  for (Uart& u : ports)
    if (u.base == base) return &u;
  return nullptr;
}

// --- The host device -------------------------------------------------------

const char* devicePath(const Uart& u) {
  const char* path = std::getenv(u.variable);
  return (path && *path) ? path : u.fallback;
}

void setRaw(termios& t) {
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  // Without O_NONBLOCK a read ends at the first byte or after VTIME; with
  // it, EAGAIN when empty; 0 only at hang-up (or a timed read's time out).
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = TIMED_READ_TENTHS;
}

// The blocking opening for timed reads, made after the line is raw (with
// CLOCAL) and opened non-blocking so that it never waits for a carrier.
void openWaitDescriptor(Uart& u) {
  u.waitFd = open(devicePath(u), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (u.waitFd < 0) return;
  int flags = fcntl(u.waitFd, F_GETFL);
  if (flags < 0 || fcntl(u.waitFd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(u.waitFd);
    u.waitFd = -1;
  }
}

// Whether the device dev is the controlling terminal of some process: a
// terminal in use (a pseudo-terminal's name is taken by the next one
// opened, a window's shell for instance), whose session stray probes would
// disturb. Read from /proc, as the kernel tells a terminal's session only
// to that session; without /proc, 0.
int someonesTerminal(dev_t dev) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  int found = 0;
  while (!found) {
    const dirent* e = readdir(proc);
    if (e == nullptr) break;
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    char path[300];
    std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[512];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) continue;
    text[n] = 0;
    // After the name in parentheses: state, parent, group, session, terminal.
    const char* rest = std::strrchr(text, ')');
    char state;
    int parent, group, session;
    unsigned terminal;
    if (rest == nullptr ||
        std::sscanf(rest + 1, " %c %d %d %d %u", &state, &parent, &group, &session, &terminal) !=
            5 ||
        terminal == 0)
      continue;
    unsigned ttyMajor = (terminal >> 8) & 0xFFF;
    unsigned ttyMinor = (terminal & 0xFF) | ((terminal >> 12) & 0xFFF00);
    found = ttyMajor == major(dev) && ttyMinor == minor(dev);
  }
  closedir(proc);
  return found;
}

// Opens the port's device; reopening: after a hang-up, when the name may
// lead to another device than the one first opened.
int openDevice(Uart& u, int reopening) {
  u.heldBy = 0;
  int fd;
  do {
    fd = open(devicePath(u), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    u.openError = errno;
    // Busy: another program holds it exclusively (TIOCEXCL).
    if (errno == EBUSY) {
      int holder = portLockHolder(devicePath(u));
      u.heldBy = holder > 0 ? holder : -1;
    }
    return 0;
  }
  // Only a terminal device (a serial port, a pseudo-terminal) is a line: a
  // regular file, a disk or a device such as /dev/null named by mistake is
  // left untouched, and so is the terminal the program itself runs on;
  // after a hang-up, so is any terminal in use that now has the name.
  struct stat st, input;
  int line = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && isatty(fd);
  int ownTerminal =
      tcgetsid(fd) == getsid(0) || (line && fstat(STDIN_FILENO, &input) == 0 &&
                                    S_ISCHR(input.st_mode) && st.st_rdev == input.st_rdev);
  if (!line || ownTerminal || (reopening && someonesTerminal(st.st_rdev))) {
    close(fd);
    u.openError = !line ? OPEN_NOT_A_LINE : OPEN_A_TERMINAL;
    return 0;
  }
  // A line another program holds is left as it is, its settings untouched.
  int slot = static_cast<int>(&u - ports);
  int holder;
  if (!portLockTake(slot, fd, devicePath(u), &holder)) {
    close(fd);
    u.heldBy = holder > 0 ? holder : -1;
    u.openError = EBUSY;
    return 0;
  }
  u.heldBy = 0;
  u.openError = 0;
  u.fd = fd;
  u.hungUp = 0;
  u.emptyAtNs = 0;
  u.rxHead = u.rxCount = 0;
  termios t;
  u.savedValid = 0;
  if (tcgetattr(fd, &t) == 0) {
    u.saved = t;
    u.savedValid = 1;
    // Raw at once, so that nothing the other end sends is echoed or edited.
    setRaw(t);
    tcsetattr(fd, TCSANOW, &t);
  }
  openWaitDescriptor(u);
  portLockExclude(fd);  // no further opening, now that this program has both of its own
  int lines;
  u.modemLines = ioctl(fd, TIOCMGET, &lines) == 0;
  u.lineDirty = 1;
  u.appliedDivisor = 0;
  u.appliedMcr = static_cast<uint8_t>(~u.mcr);
  return 1;
}

void closeDevice(Uart& u) {
  if (u.fd < 0) return;
  if (u.savedValid) tcsetattr(u.fd, TCSANOW, &u.saved);
  portLockRelease(static_cast<int>(&u - ports), u.fd);
  close(u.fd);
  u.fd = -1;
  if (u.waitFd >= 0) close(u.waitFd);
  u.waitFd = -1;
}

void probeTable() {
  if (tableProbed) return;
  tableProbed = 1;
  const char* dsr = std::getenv(UART_DSR_VARIABLE);
  dsrIgnored = dsr != nullptr && std::strcmp(dsr, "ignore") == 0;
  for (Uart& u : ports) u.present = openDevice(u, 0);
  if (!exitHookInstalled) {
    exitHookInstalled = 1;
    std::atexit(uartRestoreLines);
    signalsRestoreOnFatal(uartRestoreLines);
  }
}

speed_t speedFor(uint32_t baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

// Sets the host line from the divisor latch and the line control register.
void applyLine(Uart& u) {
  u.lineDirty = 0;
  uint16_t divisor = static_cast<uint16_t>(u.dlm << 8 | u.dll);
  uint8_t format = u.lcr & 0x1F;
  if (u.fd < 0 || (divisor == u.appliedDivisor && format == u.appliedFormat)) return;
  u.appliedDivisor = divisor;
  u.appliedFormat = format;
  termios t;
  if (tcgetattr(u.fd, &t) != 0) return;
  setRaw(t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD);
  static const tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= sizes[u.lcr & 3];
  if (u.lcr & 0x04) t.c_cflag |= CSTOPB;
  if (u.lcr & 0x08) t.c_cflag |= PARENB;
  if ((u.lcr & 0x08) && !(u.lcr & 0x10)) t.c_cflag |= PARODD;
  if (divisor != 0) {
    speed_t speed = speedFor(UART_CLOCK_BAUD / divisor);
    if (speed != B0) {
      cfsetispeed(&t, speed);
      cfsetospeed(&t, speed);
    }
  }
  tcsetattr(u.fd, TCSANOW, &t);
}

void applyModemLines(Uart& u) {
  uint8_t wanted = u.mcr & (MCR_DTR | MCR_RTS);
  if (u.fd < 0 || !u.modemLines || wanted == u.appliedMcr) return;
  int lines;
  if (ioctl(u.fd, TIOCMGET, &lines) != 0) return;
  lines &= ~(TIOCM_DTR | TIOCM_RTS);
  if (wanted & MCR_DTR) lines |= TIOCM_DTR;
  if (wanted & MCR_RTS) lines |= TIOCM_RTS;
  if (ioctl(u.fd, TIOCMSET, &lines) == 0) u.appliedMcr = wanted;
}

int64_t nowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int stillEmpty(const Uart& u) { return u.emptyAtNs != 0 && nowNs() - u.emptyAtNs < STILL_EMPTY_NS; }

void markHungUp(Uart& u) {
  u.hungUp = 1;
  u.emptyAtNs = 0;
  u.txCount = 0;
}

// How long gathered output may wait for room beyond twice its own time on
// the line, when the other end has stopped reading.
constexpr int64_t TRANSMIT_SLACK_MS = 1000;

int64_t transmitDeadlineMs(const Uart& u) {
  uint32_t baud = u.appliedDivisor ? UART_CLOCK_BAUD / u.appliedDivisor : UART_CLOCK_BAUD;
  return static_cast<int64_t>(clockMonotonicMs()) + TRANSMIT_SLACK_MS +
         2 * 10 * 1000 * u.txCount / baud;
}

// Writes the gathered output, waiting for room as the transmitter does;
// output that the other end does not take in time, or that has nowhere to
// go (the end is gone), is lost, as on a line nobody listens to.
void flushOutput(Uart& u) {
  if (u.lineDirty) applyLine(u);
  if (u.txCount == 0) return;
  if (u.fd < 0 || u.hungUp) {
    u.txCount = 0;
    return;
  }
  int64_t deadline = transmitDeadlineMs(u);
  int done = 0;
  while (done < u.txCount) {
    ssize_t n = write(u.fd, u.tx + done, static_cast<size_t>(u.txCount - done));
    if (n > 0) {
      done += static_cast<int>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      int64_t left = deadline - static_cast<int64_t>(clockMonotonicMs());
      pollfd p = {u.fd, POLLOUT, 0};
      int r = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
      if (r == 0 || (r < 0 && errno != EINTR)) break;
      if (p.revents & (POLLHUP | POLLERR)) {
        markHungUp(u);
        break;
      }
    } else {
      markHungUp(u);
      break;
    }
  }
  u.txCount = 0;
}

// Moves what the device holds into the receive buffer, as it is (only when
// that is empty, so that the bytes keep their order). 1 if bytes came.
int takeFromDevice(Uart& u) {
  if (u.fd < 0 || u.hungUp || u.rxCount > 0 || stillEmpty(u)) return 0;
  ssize_t n;
  do {
    n = read(u.fd, u.rx, sizeof u.rx);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    u.rxHead = 0;
    u.rxCount = static_cast<int>(n);
    // A read that got less than it asked for has emptied the device.
    u.emptyAtNs = n < static_cast<ssize_t>(sizeof u.rx) ? nowNs() : 0;
    return 1;
  }
  if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
    markHungUp(u);
  } else {
    u.emptyAtNs = nowNs();
  }
  return 0;
}

// takeFromDevice on the line as the registers set it.
int readDevice(Uart& u) {
  if (u.fd < 0 || u.hungUp || u.rxCount > 0) return 0;
  if (u.lineDirty) applyLine(u);
  return takeFromDevice(u);
}

uint8_t irqBit(const Uart& u) { return static_cast<uint8_t>(1u << u.irq); }

int deliveryOpen(const Uart& u) {
  return (u.ier & IER_RECEIVED_DATA) && (u.mcr & MCR_OUT2) && !(picMask & irqBit(u)) &&
         vectors[u.vector] != nullptr;
}

// Runs the receive interrupt once per byte while it is connected.
void deliver(Uart& u) {
  while (u.rxCount > 0 && deliveryOpen(u)) {
    int before = u.rxCount;
    vectors[u.vector]();
    if (u.rxCount == before) break;  // the handler left the byte: stop, do not spin
  }
}

uint8_t takeReceived(Uart& u) {
  if (u.rxCount > 0) {
    u.rbr = u.rx[u.rxHead];
    u.rxHead++;
    u.rxCount--;
  }
  return u.rbr;
}

// The other end of a device without modem lines is there while the device
// is open and has not hung up.
int otherEndThere(Uart& u) {
  if (u.fd < 0 || u.hungUp) return 0;
  // A read that just found nothing would have failed had the end gone.
  if (stillEmpty(u)) return 1;
  pollfd p = {u.fd, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    // Bytes it sent before it went are still taken.
    u.emptyAtNs = 0;
    if (u.rxCount == 0 && (p.revents & POLLIN)) readDevice(u);
    markHungUp(u);
    return 0;
  }
  return 1;
}

enum TimedReadResult { TIMED_READ_DATA, TIMED_READ_TIME_OUT, TIMED_READ_NOT_WAITED };

// Waits up to TIMED_READ_MS for bytes on the blocking opening and takes
// them. A read that ends at once without bytes is a hang-up (marked) or,
// when the device is still there, a sign that it does not wait: then
// TIMED_READ_NOT_WAITED, and the caller polls instead.
TimedReadResult timedRead(Uart& u) {
  if (u.lineDirty) applyLine(u);
  int64_t start = nowNs();
  ssize_t n = read(u.waitFd, u.rx, sizeof u.rx);
  if (n > 0) {
    u.rxHead = 0;
    u.rxCount = static_cast<int>(n);
    u.emptyAtNs = n < static_cast<ssize_t>(sizeof u.rx) ? nowNs() : 0;
    return TIMED_READ_DATA;
  }
  if (n < 0 && errno == EINTR) return TIMED_READ_TIME_OUT;
  u.emptyAtNs = 0;
  if (!otherEndThere(u)) return TIMED_READ_TIME_OUT;
  if (n < 0 || nowNs() - start < static_cast<int64_t>(TIMED_READ_MS) * 500'000)
    return TIMED_READ_NOT_WAITED;
  return TIMED_READ_TIME_OUT;
}

uint8_t readModemStatus(Uart& u) {
  uint8_t status = 0;
  if (u.fd >= 0 && u.modemLines) {
    int lines;
    if (ioctl(u.fd, TIOCMGET, &lines) == 0) {
      if (lines & TIOCM_CTS) status |= MSR_CTS;
      if (lines & TIOCM_DSR) status |= MSR_DSR;
      if (lines & TIOCM_CD) status |= MSR_DCD;
      if (lines & TIOCM_RI) status |= 0x40;
    }
  } else if (otherEndThere(u)) {
    status = MSR_CTS | MSR_DSR | MSR_DCD;
  }
  if (u.dsrCut) status &= static_cast<uint8_t>(~MSR_DSR);
  if (dsrIgnored && u.fd >= 0) status |= MSR_DSR;
  // Delta bits: CTS, DSR and DCD changed since the last read.
  uint8_t changed = static_cast<uint8_t>((status ^ u.msr) & (MSR_CTS | MSR_DSR | MSR_DCD));
  uint8_t deltas =
      static_cast<uint8_t>((changed & MSR_CTS ? 0x01 : 0) | (changed & MSR_DSR ? 0x02 : 0) |
                           (changed & MSR_DCD ? 0x08 : 0));
  u.msr = status;
  return static_cast<uint8_t>(status | deltas);
}

uint8_t readRegister(Uart& u, uint16_t offset) {
  int dlab = u.lcr & LCR_DLAB;
  switch (offset) {
    case UART_DATA: return dlab ? u.dll : takeReceived(u);
    case UART_INTERRUPT_ENABLE: return dlab ? u.dlm : u.ier;
    case UART_INTERRUPT_ID: return (u.rxCount > 0 && (u.ier & IER_RECEIVED_DATA)) ? 0x04 : 0x01;
    case UART_LINE_CONTROL: return u.lcr;
    case UART_MODEM_CONTROL: return u.mcr;
    case UART_LINE_STATUS:
      // In polled receive, looking at the status takes what the device holds;
      // with the interrupt connected the bytes go to the handler instead.
      if (u.rxCount == 0 && !deliveryOpen(u)) readDevice(u);
      return static_cast<uint8_t>(0x60 | (u.rxCount > 0 ? LSR_DATA_READY : 0));
    case UART_MODEM_STATUS: return readModemStatus(u);
    default: return u.scratch;
  }
}

void transmit(Uart& u, uint8_t value) {
  if (!u.present) return;
  u.tx[u.txCount++] = value;
  if (u.txCount == TRANSMIT_BUFFER) flushOutput(u);
}

void writeRegister(Uart& u, uint16_t offset, uint8_t value) {
  int dlab = u.lcr & LCR_DLAB;
  u.writes++;
  switch (offset) {
    case UART_DATA:
      if (dlab) {
        u.dll = value;
      } else {
        transmit(u, value);
      }
      break;
    case UART_INTERRUPT_ENABLE:
      if (dlab) {
        u.dlm = value;
      } else {
        u.ier = value & 0x0F;
      }
      break;
    case UART_LINE_CONTROL:
      if (value != u.lcr) u.lineDirty = 1;
      u.lcr = value;
      break;
    case UART_MODEM_CONTROL:
      u.mcr = value & 0x1F;
      applyModemLines(u);
      break;
    case UART_SCRATCH: u.scratch = value; break;
    default: break;
  }
}

int keyTyped(int watchKeyboard) { return watchKeyboard && keyboardTakeInput() > 0; }

// The group that owns the device, when it has a name.
const char* deviceGroup(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return nullptr;
  struct group* g = getgrgid(st.st_gid);
  return g ? g->gr_name : nullptr;
}

}  // namespace

uint16_t biosSerialPortWord(int index) {
  probeTable();
  if (index < 0 || index >= UART_PORTS) return 0;
  Uart& u = ports[index];
  if (!u.present) return 0;
  // Whether the other end is still there: a read, which also takes what
  // waits (kept in the UART) and leaves the device known to be empty, so
  // that the looks of a link check that follow need no system call.
  if (u.fd >= 0 && !u.modemLines && !takeFromDevice(u) && u.rxCount > 0) otherEndThere(u);
  if (u.fd >= 0 && u.hungUp) closeDevice(u);
  if (u.fd < 0) openDevice(u, 1);
  return u.base;
}

const char* uartDevicePath(int index) {
  return index >= 0 && index < UART_PORTS ? devicePath(ports[index]) : "";
}

int uartOpenFailure(int index, char* text, int size) {
  probeTable();
  if (index < 0 || index >= UART_PORTS || size <= 0) return 0;
  const Uart& u = ports[index];
  text[0] = '\0';
  if (u.present && u.fd >= 0) return 0;
  int e = u.openError;
  if (e == 0) return 0;
  if (e == OPEN_NOT_A_LINE) {
    std::snprintf(text, static_cast<size_t>(size), "not a serial device");
  } else if (e == OPEN_A_TERMINAL) {
    std::snprintf(text, static_cast<size_t>(size), "a terminal in use, not a serial line");
  } else if (e == EACCES || e == EPERM) {
    const char* group = deviceGroup(devicePath(u));
    if (group == nullptr || std::strcmp(group, "root") == 0) group = "dialout";
    std::snprintf(text, static_cast<size_t>(size),
                  "%s (serial ports belong to the group %s: add your user to it with "
                  "\"sudo usermod -aG %s $USER\" and log in again)",
                  std::strerror(e), group, group);
  } else {
    std::snprintf(text, static_cast<size_t>(size), "%s", std::strerror(e));
  }
  return 1;
}

int uartPortCount() {
  probeTable();
  int count = 0;
  for (const Uart& u : ports) count += u.present;
  return count;
}

uint8_t uartRead(uint16_t port) {
  uint16_t offset;
  Uart* u = portAt(port, &offset);
  if (!u) return 0xFF;
  return readRegister(*u, offset);
}

void uartWrite(uint16_t port, uint8_t value) {
  uint16_t offset;
  Uart* u = portAt(port, &offset);
  if (u) writeRegister(*u, offset, value);
}

uint32_t uartWriteCount(uint16_t base) {
  Uart* u = portWithBase(base);
  return u ? u->writes : 0;
}

uint8_t picReadMask() { return picMask; }
void picWriteMask(uint8_t mask) { picMask = mask; }
void picEndOfInterrupt() {}

void setInterruptVector(uint8_t vector, InterruptHandler handler) { vectors[vector] = handler; }
InterruptHandler getInterruptVector(uint8_t vector) { return vectors[vector]; }

void uartPoll(uint16_t base) {
  Uart* u = portWithBase(base);
  if (!u) return;
  // Found empty when this look began: no answer to what it writes can have
  // come by the end of the write, however long the write takes (it wakes
  // the other end and may hand it the processor), so the device counts as
  // found empty then.
  int foundEmpty = stillEmpty(*u);
  int writes = u->txCount > 0;
  flushOutput(*u);
  if (foundEmpty) {
    if (writes && !u->hungUp) u->emptyAtNs = nowNs();
  } else if (u->rxCount == 0 && deliveryOpen(*u)) {
    readDevice(*u);
  }
  deliver(*u);
}

UartWaitResult uartWait(uint16_t base, uint64_t deadlineMs, int watchKeyboard) {
  Uart* u = portWithBase(base);
  if (u) flushOutput(*u);
  int timedReads = 1;
  int keysGone = 0;  // the terminal has gone: its end is left to the next key read
  for (;;) {
    if (u) {
      // Bytes the UART holds: delivered now, or waiting for a polled read.
      if (u->rxCount > 0 && deliveryOpen(*u)) {
        deliver(*u);
        return UART_WAIT_DATA;
      }
      if (u->rxCount > 0 && !(u->ier & IER_RECEIVED_DATA)) return UART_WAIT_DATA;
      if (u->hungUp) return UART_WAIT_HANGUP;
    }
    if (keyTyped(watchKeyboard)) return UART_WAIT_KEY;
    uint64_t now = clockMonotonicMs();
    // A stop asked for by a signal (hostCatchInterrupt) ends every wait.
    if (now >= deadlineMs || hostStopRequested()) return UART_WAIT_TIMEOUT;
    uint64_t left = deadlineMs - now;
    int keyFd = watchKeyboard && !keysGone ? keyboardDescriptor() : -1;
    // The device is watched only while its bytes have somewhere to go.
    int watchDevice = u && u->fd >= 0 && u->rxCount == 0;
    terminalRender();  // what was drawn before the wait shows during it
    // Nothing else to watch and time enough: one timed read waits and takes.
    if (watchDevice && timedReads && u->waitFd >= 0 && keyFd < 0 &&
        left + TIMED_READ_SLACK_MS >= TIMED_READ_MS) {
      TimedReadResult r = timedRead(*u);
      if (r == TIMED_READ_DATA) {
        deliver(*u);
        return UART_WAIT_DATA;
      }
      if (r == TIMED_READ_NOT_WAITED) timedReads = 0;
      continue;
    }
    pollfd fds[2];
    int n = 0, device = -1, keys = -1;
    if (watchDevice) {
      fds[n] = {u->fd, POLLIN, 0};
      device = n++;
    }
    if (keyFd >= 0) {
      fds[n] = {keyFd, POLLIN, 0};
      keys = n++;
    }
    int timeout = left > 60000 ? 60000 : static_cast<int>(left);
    int r = poll(fds, static_cast<nfds_t>(n), timeout);
    if (r < 0) {
      if (errno == EINTR) continue;
      return UART_WAIT_TIMEOUT;
    }
    if (r == 0) continue;
    if (device >= 0 && fds[device].revents) {
      if (fds[device].revents & POLLIN) {
        u->emptyAtNs = 0;
        if (readDevice(*u)) {
          deliver(*u);
          return UART_WAIT_DATA;
        }
      } else {
        markHungUp(*u);
      }
    }
    // Input is taken (and a key seen) at the top of the loop.
    if (keys >= 0 && (fds[keys].revents & (POLLHUP | POLLERR | POLLNVAL))) keysGone = 1;
  }
}

int uartLineUp(uint16_t base) {
  Uart* u = portWithBase(base);
  return u && (readModemStatus(*u) & MSR_DSR) ? 1 : 0;
}

void uartCutDsr(int index, int cut) {
  if (index >= 0 && index < UART_PORTS) ports[index].dsrCut = cut;
}

void uartRestoreLines() {
  for (Uart& u : ports) {
    if (u.fd >= 0 && u.savedValid) tcsetattr(u.fd, TCSANOW, &u.saved);
    if (u.fd >= 0) portLockRelease(static_cast<int>(&u - ports), u.fd);
  }
  portLockReleaseAll();
}

int uartPortHolder(int index) {
  probeTable();
  if (index < 0 || index >= UART_PORTS) return 0;
  return ports[index].fd < 0 ? ports[index].heldBy : 0;
}

void uartReset() {
  for (Uart& u : ports) {
    flushOutput(u);
    closeDevice(u);
  }
  initPorts();
  tableProbed = 0;
  picMask = PIC_POWER_ON_MASK;
  for (InterruptHandler& h : vectors) h = nullptr;
}
