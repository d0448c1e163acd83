#include "link/serial.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>

#include <cerrno>

#include "pty_peer.h"

namespace {

// The slave's line settings, read through its master (the slave itself is
// the program's alone while it has it open).
termios slaveSettings(int master) {
  termios t{};
  tcgetattr(master, &t);
  return t;
}

// A pseudo-terminal of its own for COM2 (one device serves one port).
struct SecondLine {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  SecondLine() {
    grantpt(master);
    unlockpt(master);
    setenv("ZTMAC_COM2", ptsname(master), 1);
    uartReset();
  }
  ~SecondLine() {
    uartReset();
    close(master);
  }
};

TEST(SerialPortTable, PortsWhoseDevicesOpenAreInTheTable) {
  PtyPeer peer;
  EXPECT_EQ(biosSerialPortWord(0), 0x3F8);
  EXPECT_EQ(biosSerialPortWord(1), 0);
  EXPECT_EQ(uartPortCount(), 1);
  SecondLine com2;
  EXPECT_EQ(biosSerialPortWord(1), 0x2F8);
  EXPECT_EQ(uartPortCount(), 2);
}

TEST(SerialDriver, MissingPortIsReportedWithoutTouchingTheUart) {
  PtyPeer peer;
  // Starting from 0x00, the 0x18 read back below can only come from the driver: 0x08 is IRQ 3 and
  // 0x10 is IRQ 4.
  picWriteMask(0x00);
  serialPort.portIndex = 1;
  EXPECT_EQ(openPortPolled(8, LINE_8N1), 0);
  EXPECT_EQ(serialPort.portBase, 0);
  EXPECT_EQ(uartWriteCount(0x2F8), 0u);
  // Both serial lines are masked even though only one port exists.
  EXPECT_EQ(picReadMask(), 0x18);
  EXPECT_EQ(serialPort.interruptReceive, 0);
}

TEST(SerialDriver, LineFollowsTheBaseAddress) {
  PtyPeer peer;
  SecondLine com2;
  struct Case {
    uint16_t index;
    uint16_t base;
    uint8_t enable;
    uint8_t vector;
  };
  for (Case c : {Case{0, 0x3F8, 0xEF, 0x0C}, Case{1, 0x2F8, 0xF7, 0x0B}}) {
    serialPort.portIndex = c.index;
    EXPECT_EQ(openPortPolled(5, LINE_8N1), c.base);
    EXPECT_EQ(serialPort.irqEnableMask, c.enable);
    EXPECT_EQ(serialPort.irqVector, c.vector);
  }
}

TEST(SerialDriver, OpeningProgramsTheHostLineAndExitRestoresIt) {
  PtyPeer peer;
  termios before = slaveSettings(peer.master);
  ASSERT_TRUE(before.c_lflag & ICANON);
  struct Case {
    uint16_t rate;
    speed_t speed;
  };
  for (Case c : {Case{5, B9600}, Case{8, B57600}, Case{6, B19200}}) {
    peer.openLink(c.rate);
    ringCount();  // the line is set when it is next used
    termios t = slaveSettings(peer.master);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
  }
  EXPECT_EQ(uartRead(0x3F8 + UART_MODEM_CONTROL), MODEM_LINES_INTERRUPT);
  uartReset();
  termios after = slaveSettings(peer.master);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST(SerialDriver, RingCountAcrossTheWrap) {
  PtyPeer peer;
  peer.openLink();
  // The ring has 1024 places and the count wraps with it: from tail 1020 to head 5 there are 4 + 5
  // = 9 bytes. With the two exchanged it is 1015.
  serialPort.ringHead = 5;
  serialPort.ringTail = 1020;
  EXPECT_EQ(ringCount(), 9);
  serialPort.ringHead = 1020;
  serialPort.ringTail = 5;
  EXPECT_EQ(ringCount(), 1015);
}

TEST(SerialDriver, RingFillsAcrossTheWrapInOrder) {
  PtyPeer peer;
  peer.openLink();
  // Set after openLink(), which puts the tail back to 0. Eight bytes from place 1020 fill 1020 to
  // 1023 and then 0 to 3, so the head ends at 4 and reading brings the tail there too.
  serialPort.ringTail = 1020;
  serialPort.ringHead = 1020;
  peer.writeNow({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(waitForRing(8, clockMonotonicMs() + 2000, 0), 1);
  EXPECT_EQ(serialPort.ringHead, 4);
  for (uint16_t b = 1; b <= 8; ++b) EXPECT_EQ(receiveByte(), b);
  EXPECT_EQ(serialPort.ringTail, 4);
}

TEST(SerialDriver, ModemControlForcesOut2OnlyInInterruptReceive) {
  PtyPeer peer;
  struct Case {
    uint16_t interrupt;
    uint8_t value;
    uint8_t written;
  };
  // With interrupt receive the driver adds 0x08, OUT2, which on a PC lets the UART's interrupt
  // through: 0x03 is written as 0x0B. In polled mode the value goes out as given.
  const Case cases[] = {{1, 0x00, 0x08}, {1, 0x03, 0x0B}, {0, 0x00, 0x00}, {0, 0x03, 0x03}};
  for (const Case& c : cases) {
    serialPort.portIndex = 0;
    // Reopening polled ends the interrupt receive of the case before; without it the last two
    // cases would still get OUT2.
    openPortPolled(8, LINE_8N1);
    if (c.interrupt) enableReceiveInterrupt();
    setModemControl(c.value);
    EXPECT_EQ(uartRead(0x3F8 + UART_MODEM_CONTROL), c.written)
        << int(c.interrupt) << " " << int(c.value);
  }
}

TEST(SerialDriver, PacketMaskKeepsOnlyTheSerialLinesAndIsUndoneExactly) {
  PtyPeer peer;
  for (uint8_t before : {uint8_t{0x00}, uint8_t{0x10}, uint8_t{0x08}, uint8_t{0xA5}}) {
    picWriteMask(before);
    maskForPacket();
    // 0xE7 is every line but 3 and 4. Those two keep their state, so a mask of 0x10 becomes 0xF7
    // during the packet and 0x10 again after it.
    EXPECT_EQ(picReadMask() & 0xE7, 0xE7);
    EXPECT_EQ(picReadMask() & 0x18, before & 0x18);
    unmaskAfterPacket();
    EXPECT_EQ(picReadMask(), before);
  }
}

TEST(SerialDriver, StartupMaskIsPutBack) {
  PtyPeer peer;
  picWriteMask(0x9C);
  // Must come before the port is opened: 0x9C has COM1's bit 0x10 set, and opening clears it.
  saveStartupMask();
  peer.openLink();
  EXPECT_EQ(picReadMask() & 0x10, 0);  // COM1's line unmasked
  restoreStartupMask();
  EXPECT_EQ(picReadMask(), 0x9C);
}

TEST(SerialDriver, ReceiveByteTimesOutOrReturnsAByteAtOnce) {
  PtyPeer peer;
  peer.openLink();
  EXPECT_EQ(receiveByte(), NO_BYTE);
  peer.run({pauseMs(30), send({0x41})});
  EXPECT_EQ(receiveByte(), 0x41);
  peer.finish();
}

TEST(SerialDriver, PolledReceiveReadsTheUartAndLeavesTheRingAlone) {
  PtyPeer peer;
  serialPort.portIndex = 0;
  openPortPolled(8, LINE_8N1);
  // Both ends start at 0, so a head still at 0 at the end shows that the bytes did not pass
  // through the ring.
  serialPort.ringHead = serialPort.ringTail = 0;
  peer.writeNow({0x10, 0x20});
  EXPECT_EQ(receiveByte(), 0x10);
  EXPECT_EQ(receiveByte(), 0x20);
  EXPECT_EQ(receiveByte(), NO_BYTE);
  EXPECT_EQ(serialPort.ringHead, 0);
}

TEST(SerialDriver, MaskedLineKeepsBytesInTheUartUntilUnmasked) {
  PtyPeer peer;
  peer.openLink();
  // Sets COM1's bit in the mask. The bytes are then held back and the wait runs out; clearing the
  // bit with 0xEF brings all three into the ring without sending them again.
  picWriteMask(picReadMask() | 0x10);
  peer.writeNow({1, 2, 3});
  EXPECT_EQ(waitForRing(1, clockMonotonicMs() + 200, 0), 0);
  EXPECT_EQ(ringCount(), 0);
  picWriteMask(picReadMask() & 0xEF);
  EXPECT_EQ(waitForRing(3, clockMonotonicMs() + 2000, 0), 1);
}

TEST(SerialDriver, OutputIsGatheredUntilTheLineIsLookedAt) {
  PtyPeer peer;
  peer.openLink();
  for (uint8_t b : {1, 2, 3}) sendByte(b);
  pollfd p = {peer.master, POLLIN, 0};
  // Nothing has reached the master yet; the call to ringCount() below is what sends the three
  // bytes on.
  EXPECT_EQ(poll(&p, 1, 50), 0);
  ringCount();
  peer.run({take(3)});
  EXPECT_EQ(peer.finish(), (Bytes{1, 2, 3}));
}

TEST(SerialDriver, DsrFollowsTheOtherEnd) {
  PtyPeer peer;
  peer.openLink();
  EXPECT_TRUE(readLineStatus() & STATUS_DSR);
  EXPECT_TRUE(readLineStatus() & 0x2000);  // transmitter empty
  peer.hangUpNow();
  // A look within a few microseconds of a read that found the line empty
  // goes by that read (the end had not gone then); a moment later DSR is off.
  usleep(1000);
  EXPECT_FALSE(readLineStatus() & STATUS_DSR);
  // The port stays in the table; nothing can come now.
  EXPECT_EQ(biosSerialPortWord(0), 0x3F8);
  EXPECT_EQ(receiveByte(), NO_BYTE);
}

// After a hang-up COM1's name leads to another pseudo-terminal, one that a
// session uses (a shell's window): it is not taken as the line, and nothing
// is written to it. Once no session has it, it is (a partner restarted).
TEST(SerialPortTable, ATerminalInUseBehindTheNameIsNotReopened) {
  PtyPeer peer;
  peer.openLink();
  ASSERT_TRUE(readLineStatus() & STATUS_DSR);
  peer.hangUpNow();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string path = ptsname(master);
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  if (child == 0) {
    close(release[1]);
    setsid();
    int fd = open(path.c_str(), O_RDWR);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(1);
    char c = 'T';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    while (read(release[0], &c, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_TRUE(pointPtyLink(peer.comPath, path));
  usleep(1000);  // past the moment a look goes by the last read
  EXPECT_FALSE(readLineStatus() & STATUS_DSR);
  EXPECT_EQ(biosSerialPortWord(0), 0x3F8);
  EXPECT_FALSE(readLineStatus() & STATUS_DSR);
  EXPECT_TRUE(slaveSettings(master).c_lflag & ICANON);  // not opened: still in its own modes

  close(release[1]);
  int status = -1;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(biosSerialPortWord(0), 0x3F8);
  EXPECT_TRUE(readLineStatus() & STATUS_DSR);
  EXPECT_FALSE(slaveSettings(master).c_lflag & ICANON);
  close(ready[0]);
  close(master);
}

}  // namespace
