/*
 * Exercises serial port locking on pseudo-terminals, checking both the lock file and the flock on
 * the device. A Line supplies the device and a private lock folder named through the environment,
 * and a Holder is a forked process that can own the port, so conflicts are between real PIDs. The
 * first three tests call portLockTake and portLockRelease directly, while the last two go through
 * uartReset and biosSerialPortWord. Environment variables and port slots are shared by the whole
 * process, so a Line must exist before any lock is taken.
 */
#include "platform/portlock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/uart.h"

namespace {

// A pseudo-terminal standing in for a serial port, and a lock folder of
// the test's own.
struct Line {
  int master = -1;
  std::string slave, folder, lockFile;
  Line() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave side can be opened only after grantpt and unlockpt have run on the master.
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
    char pattern[] = "/tmp/ztmac-locks-XXXXXX";
    folder = mkdtemp(pattern);
    setenv(PORT_LOCK_DIR_VARIABLE, folder.c_str(), 1);
    // Dropping five characters and replacing slashes turns /dev/pts/3 into pts_3, giving the lock
    // file LCK..pts_3.
    std::string name = slave.substr(5);  // below /dev/
    for (char& c : name) c = c == '/' ? '_' : c;
    lockFile = folder + "/LCK.." + name;
  }
  ~Line() {
    // Ports are let go first, while the device and the lock folder still exist; rmdir then needs
    // the folder empty.
    uartReset();
    close(master);
    unlink(lockFile.c_str());
    unlink((folder + "/com1").c_str());
    rmdir(folder.c_str());
    setenv(PORT_LOCK_DIR_VARIABLE, "/nonexistent/ztmac-test-locks", 1);
  }
  int open() const { return ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as "(none)", which keeps it distinct from an empty one.
  if (!in) return "(none)";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The UUCP/HDB form: the PID in ten characters and a newline.
std::string hdb(int pid) {
  char text[16];
  // PID 4242 becomes six spaces, 4242 and a newline; with the terminating null that is 12 bytes of
  // the 16.
  std::snprintf(text, sizeof text, "%10d\n", pid);
  return text;
}

// A PID that no process has any more.
int deadPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  // Reaping matters: until it is waited for, an exited child is a zombie whose PID still exists.
  waitpid(child, nullptr, 0);
  return child;
}

// A process that runs until the test ends; when given a device, it holds
// an flock on it (and, with lockFile, takes it as the programs do).
struct Holder {
  pid_t pid = -1;
  explicit Holder(const char* device = nullptr, bool lockFile = false) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
      if (device) {
        int fd = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
        int holder;
        // With lockFile the child goes through portLockTake, otherwise it takes a bare flock. On
        // failure it exits without writing, so the parent reads end of file and sets pid to -1.
        if (lockFile ? !portLockTake(0, fd, device, &holder) : flock(fd, LOCK_EX) != 0) _exit(1);
      }
      if (write(ready[1], "r", 1) != 1) _exit(1);
      for (;;) pause();
    }
    char c;
    // The parent must close its own write end, or the read below would never see end of file if
    // the child died. The byte arrives only once the lock is held, so tests need no sleep.
    close(ready[1]);
    if (read(ready[0], &c, 1) != 1) pid = -1;
    close(ready[0]);
  }
  ~Holder() { end(); }
  // Safe to call early and again from the destructor, since pid is reset to -1. SIGKILL cannot be
  // caught, so the child gets no chance to clean up.
  void end() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

TEST(PortLock, LockFilesOfLiveAndDeadProcesses) {
  Line line;
  Holder live;
  ASSERT_GT(live.pid, 0);
  struct Case {
    const char* what;
    std::string before;  // "" for no lock file
    bool taken;
  } cases[] = {
      {"no lock file", "", true},
      {"a dead process's", hdb(deadPid()), true},
      {"one that holds no PID", "garbage\n", true},
      {"an old binary one", std::string("\x01\x02\x03\x04", 4), true},
      {"a live process's", hdb(live.pid), false},
  };
  for (const Case& c : cases) {
    if (!c.before.empty()) put(line.lockFile, c.before);
    int fd = line.open();
    ASSERT_GE(fd, 0);
    // The value -7 is no possible result, so a 0 afterwards shows that the call wrote it.
    int holder = -7;
    EXPECT_EQ(portLockTake(0, fd, line.slave.c_str(), &holder), c.taken ? 1 : 0) << c.what;
    if (c.taken) {
      EXPECT_EQ(holder, 0) << c.what;
      EXPECT_EQ(contents(line.lockFile), hdb(getpid())) << c.what;
      EXPECT_EQ(portLockFile(0), line.lockFile) << c.what;
      portLockRelease(0, fd);
      EXPECT_EQ(contents(line.lockFile), "(none)") << c.what << ": released";
    } else {
      EXPECT_EQ(holder, live.pid) << c.what;
      EXPECT_EQ(contents(line.lockFile), c.before) << c.what << ": left as it was";
      // A second open has its own flock ownership, so this non-blocking attempt would fail if the
      // refused take had kept a flock on fd, which is still open.
      int other = line.open();
      EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << c.what << ": the device stays unlocked";
      close(other);
      unlink(line.lockFile.c_str());
    }
    close(fd);
  }
  // A folder where the lock file belongs holds no one back: the flock does.
  ASSERT_EQ(mkdir(line.lockFile.c_str(), 0755), 0);
  // An flock belongs to the open file description, so two opens conflict even within one process,
  // and the holder reported is this process itself.
  int fd = line.open(), other = line.open();
  int holder = -7;
  EXPECT_EQ(portLockTake(0, fd, line.slave.c_str(), &holder), 1);
  EXPECT_STREQ(portLockFile(0), "");
  EXPECT_EQ(portLockTake(1, other, line.slave.c_str(), &holder), 0);
  EXPECT_EQ(holder, getpid());
  portLockRelease(0, fd);
  close(fd);
  close(other);
  rmdir(line.lockFile.c_str());
}

TEST(PortLock, AnFlockWithoutALockFileIsNamedFromTheKernel) {
  Line line;
  Holder holder(line.slave.c_str());
  ASSERT_GT(holder.pid, 0);
  int fd = line.open();
  int who = 0;
  EXPECT_EQ(portLockTake(0, fd, line.slave.c_str(), &who), 0);
  EXPECT_EQ(who, holder.pid);
  EXPECT_EQ(contents(line.lockFile), "(none)");
  close(fd);
}

TEST(PortLock, WithoutALockFolderTheFlockStillHolds) {
  Line line;
  setenv(PORT_LOCK_DIR_VARIABLE, (line.folder + "/missing").c_str(), 1);
  int first = line.open(), second = line.open();
  int holder = -7;
  EXPECT_EQ(portLockTake(0, first, line.slave.c_str(), &holder), 1);
  EXPECT_STREQ(portLockFile(0), "");
  EXPECT_EQ(portLockTake(1, second, line.slave.c_str(), &holder), 0);
  EXPECT_EQ(holder, getpid());
  portLockRelease(0, first);
  close(first);
  EXPECT_EQ(portLockTake(1, second, line.slave.c_str(), &holder), 1) << "free once closed";
  portLockRelease(1, second);
  close(second);
}

// The line settings as another opener sees them.
termios settingsOf(const std::string& path) {
  // Terminal settings belong to the device, not the descriptor, so a fresh open sees changes made
  // through any other.
  termios t{};
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  tcgetattr(fd, &t);
  close(fd);
  return t;
}

TEST(PortLock, APortAnotherProgramHoldsIsAbsentAndLeftAsItWas) {
  Line line;
  // COM1 through a link: the lock is the device's, not the name's.
  std::string link = line.folder + "/com1";
  ASSERT_EQ(symlink(line.slave.c_str(), link.c_str()), 0);
  setenv("ZTMAC_COM1", link.c_str(), 1);
  // COM2 points nowhere, so the port count below depends on COM1 alone.
  setenv("ZTMAC_COM2", "/nonexistent/ztmac-com2", 1);
  Holder holder(line.slave.c_str(), true);
  ASSERT_GT(holder.pid, 0);
  EXPECT_EQ(contents(line.lockFile), hdb(holder.pid));
  termios before = settingsOf(line.slave);
  // The reset drops earlier port state; the query after it is what tries to open and lock the
  // port.
  uartReset();
  EXPECT_EQ(biosSerialPortWord(0), 0);
  EXPECT_EQ(uartPortCount(), 0);
  EXPECT_EQ(uartPortHolder(0), holder.pid);
  EXPECT_EQ(uartPortHolder(1), 0);
  termios after = settingsOf(line.slave);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  // Killed, the holder leaves a stale lock file, which the next start takes over.
  int gone = holder.pid;
  holder.end();
  EXPECT_EQ(contents(line.lockFile), hdb(gone));
  uartReset();
  EXPECT_EQ(biosSerialPortWord(0), UART_COM1_BASE);
  EXPECT_EQ(uartPortHolder(0), 0);
  EXPECT_EQ(contents(line.lockFile), hdb(getpid()));
  uartReset();
  EXPECT_EQ(contents(line.lockFile), "(none)");
}

TEST(PortLock, ASignalThatEndsTheProgramRemovesItsLockFile) {
  Line line;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    setenv("ZTMAC_COM1", line.slave.c_str(), 1);
    setenv("ZTMAC_COM2", "/nonexistent/ztmac-com2", 1);
    uartReset();
    // Asking for the port word makes the child take the lock before it reports, so the parent's
    // check of the lock file cannot run too early.
    char c = biosSerialPortWord(0) == UART_COM1_BASE ? 'r' : 'x';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, 'r');
  EXPECT_EQ(contents(line.lockFile), hdb(child));
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  // The child must still die by SIGTERM itself, not exit normally after cleaning up, so that its
  // parent sees the true cause.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(contents(line.lockFile), "(none)");
}

}  // namespace
