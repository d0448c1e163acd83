#include "platform/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/uart.h"

namespace {

int reportPipe = -1;

void report(char c) {
  if (write(reportPipe, &c, 1) != 1) _exit(9);
}
void withInfo(int, siginfo_t* info, void*) {
  report(info->si_value.sival_int == 77 ? 'I' : 'i');
  _exit(42);
}
void plain(int) {
  report('P');
  _exit(43);
}
void returns(int) { report('R'); }

enum Previous { WITH_INFO, PLAIN, RETURNS, NONE, IGNORED };

// A child opens COM1 on a pseudo-terminal (which registers the serial
// layer's restoring) over the given earlier handler of sig, then gets sig
// with a value. What the earlier handler reported, how the child ended,
// and whether the line was given back.
struct Outcome {
  std::string reported;
  int status;
  bool lineRestored;
};

Outcome signalChild(int sig, Previous previous) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  std::string slave = ptsname(master);
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  if (child == 0) {
    reportPipe = pipeFds[1];
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    if (previous == WITH_INFO) {
      action.sa_sigaction = withInfo;
      action.sa_flags = SA_SIGINFO;
    } else {
      action.sa_handler = previous == PLAIN     ? plain
                          : previous == RETURNS ? returns
                          : previous == IGNORED ? SIG_IGN
                                                : SIG_DFL;
    }
    sigaction(sig, &action, nullptr);
    setenv("ZTMAC_COM1", slave.c_str(), 1);
    setenv("ZTMAC_COM2", "/nonexistent/ztmac-com2", 1);
    uartReset();
    if (uartPortCount() != 1) _exit(8);
    union sigval value;
    value.sival_int = 77;
    sigqueue(getpid(), sig, value);
    report('S');  // still running: the signal was ignored or handled
    _exit(0);
  }
  close(pipeFds[1]);
  Outcome out = {"", 0, false};
  char c;
  while (read(pipeFds[0], &c, 1) == 1) out.reported += c;
  close(pipeFds[0]);
  waitpid(child, &out.status, 0);
  // The slave's modes, read through the master: a program that ended
  // without giving the line back leaves it exclusive to others.
  termios t{};
  EXPECT_EQ(tcgetattr(master, &t), 0);
  out.lineRestored = (t.c_lflag & ICANON) != 0;
  close(master);
  return out;
}

TEST(FatalSignals, TheLineIsGivenBackAndTheSignalGoesOnToTheEarlierHandler) {
  Outcome info = signalChild(SIGABRT, WITH_INFO);
  EXPECT_EQ(info.reported, "I");  // the handler got the signal's information
  EXPECT_TRUE(WIFEXITED(info.status) && WEXITSTATUS(info.status) == 42);
  EXPECT_TRUE(info.lineRestored);

  Outcome plainHandler = signalChild(SIGABRT, PLAIN);
  EXPECT_EQ(plainHandler.reported, "P");
  EXPECT_TRUE(WIFEXITED(plainHandler.status) && WEXITSTATUS(plainHandler.status) == 43);
  EXPECT_TRUE(plainHandler.lineRestored);

  Outcome none = signalChild(SIGUSR1, NONE);
  EXPECT_EQ(none.reported, "");
  EXPECT_TRUE(WIFSIGNALED(none.status) && WTERMSIG(none.status) == SIGUSR1);
  EXPECT_TRUE(none.lineRestored);

  Outcome ignored = signalChild(SIGUSR1, IGNORED);
  EXPECT_EQ(ignored.reported, "S");
  EXPECT_TRUE(WIFEXITED(ignored.status) && WEXITSTATUS(ignored.status) == 0);
}

// An earlier handler that returns (a timer's, a profiler's) lets the program
// go on: the line it uses stays raw, or it would echo the partner's bytes and
// turn a 0Ah sent into 0Dh 0Ah.
TEST(FatalSignals, AnEarlierHandlerThatReturnsLeavesTheLineAsItIs) {
  for (int sig : {SIGALRM, SIGUSR1}) {
    Outcome handled = signalChild(sig, RETURNS);
    EXPECT_EQ(handled.reported, "RS") << sig;
    EXPECT_TRUE(WIFEXITED(handled.status) && WEXITSTATUS(handled.status) == 0) << sig;
    EXPECT_FALSE(handled.lineRestored) << sig;
  }
}

}  // namespace
