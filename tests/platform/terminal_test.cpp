/*
 * Forks a child that runs the terminal layer on the slave side of a pseudo-terminal and checks
 * which key word each typed byte sequence becomes. Text written to the master reaches the child's
 * keyboardReadWord, and the word comes back over a pipe as two bytes. The child first sends one
 * ready byte after terminalOpen succeeds; the test has to take it before typing, or it would count
 * as half of the first key word. One child serves the whole table, so a word left unread would
 * shift the results after it.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/keyboard.h"

namespace {

// The terminal's key input as BIOS key words, through the real ncurses input
// of a child process whose terminal is a pseudo-terminal (xterm keys).
class TerminalKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal.
    // grantpt and unlockpt must come before the child opens the slave.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slaveName = ptsname(master);
    int words[2];
    ASSERT_EQ(pipe(words), 0);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(words[0]);
      runChild(slaveName.c_str(), words[1]);
    }
    // Only the child may hold the write end: its exit then hangs up the pipe, and poll returns at
    // once instead of waiting.
    close(words[1]);
    wordPipe = words[0];
  }

  void TearDown() override {
    // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
    // signal.
    if (child > 0) {
      kill(child, SIGTERM);
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    if (wordPipe >= 0) close(wordPipe);
    if (master >= 0) close(master);
  }

  // The child: ztmac's terminal layer on the pseudo-terminal; each key word
  // read goes to the pipe as two bytes.
  [[noreturn]] static void runChild(const char* slaveName, int out) {
    // TIOCSCTTY needs a session leader without a controlling terminal, which setsid provides. The
    // size of 25 rows by 80 columns is set before terminalOpen runs.
    setsid();
    int slave = open(slaveName, O_RDWR);
    if (slave < 0) _exit(2);
    ioctl(slave, TIOCSCTTY, 0);
    winsize size = {25, 80, 0, 0};
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", "xterm-256color", 1);
    if (!terminalOpen()) _exit(3);
    uint8_t ready = 0xFF;
    if (write(out, &ready, 1) != 1) _exit(4);
    for (;;) {
      uint16_t word = keyboardReadWord();
      uint8_t bytes[2] = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
      if (write(out, bytes, 2) != 2) _exit(5);
    }
  }

  // Reads the child's screen output away and waits for count bytes on the
  // pipe; false after 5 seconds.
  bool receive(uint8_t* bytes, int count) {
    int got = 0;
    for (int rounds = 0; got < count && rounds < 500; ++rounds) {
      // The master is drained as well as the pipe, since a full terminal buffer would block the
      // child in its screen output. 500 rounds of at most 10 ms give the 5 seconds; rounds that
      // only bring screen output count too.
      pollfd p[2] = {{master, POLLIN, 0}, {wordPipe, POLLIN, 0}};
      if (poll(p, 2, 10) <= 0) continue;
      char screen[4096];
      if (p[0].revents & POLLIN) {
        if (read(master, screen, sizeof screen) < 0) return false;
      }
      if (p[1].revents & POLLIN) {
        ssize_t n = read(wordPipe, bytes + got, static_cast<size_t>(count - got));
        if (n <= 0) return false;
        got += static_cast<int>(n);
      }
    }
    return got == count;
  }

  // Types text on the terminal and returns the key word it becomes.
  int keyWordOf(const std::string& text) {
    // The size comes from the string, not from a terminator, so the single zero byte of Ctrl-2 is
    // sent. The failure value -1 equals no 16-bit key word.
    if (write(master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return -1;
    uint8_t bytes[2];
    if (!receive(bytes, 2)) return -1;
    return bytes[0] << 8 | bytes[1];
  }

  int master = -1;
  int wordPipe = -1;
  pid_t child = -1;
};

TEST_F(TerminalKeys, XtermKeysBecomeBiosKeyWords) {
  uint8_t ready = 0;
  ASSERT_TRUE(receive(&ready, 1)) << "the child did not open the terminal";
  struct Case {
    const char* name;
    std::string text;
    uint16_t word;
  } cases[] = {
      {"F1", "\033OP", KEYWORD_F1},
      {"Up", "\033OA", KEYWORD_UP},
      {"Down", "\033OB", KEYWORD_DOWN},
      {"Left", "\033OD", KEYWORD_LEFT},
      {"Right", "\033OC", KEYWORD_RIGHT},
      {"Home", "\033OH", KEYWORD_HOME},
      {"End", "\033OF", KEYWORD_END},
      {"PgUp", "\033[5~", KEYWORD_PGUP},
      {"PgDn", "\033[6~", KEYWORD_PGDN},
      {"Ctrl-Home", "\033[1;5H", KEYWORD_CTRL_HOME},
      {"Ctrl-End", "\033[1;5F", KEYWORD_CTRL_END},
      {"Backspace (DEL)", "\x7f", KEYWORD_BACKSPACE},
      {"Ctrl-H", "\x08", 0x2308},
      {"Enter", "\r", KEYWORD_ENTER},
      {"Ctrl-J", "\n", 0x240A},
      {"Tab", "\t", KEYWORD_TAB},
      {"Esc", "\033", KEYWORD_ESC},
      {"a", "a", 0x1E61},
      {"Q", "Q", 0x1051},
      {"Ctrl-C", "\x03", 0x2E03},
      {"Ctrl-2", std::string(1, '\0'), 0x0300},
      {"e acute (UTF-8)", "\xc3\xa9", 0x0082},
      {"box line (UTF-8)", "\xe2\x95\x90", 0x00CD},
  };
  // Each word is awaited before the next text is typed, which keeps the lone ESC from joining the
  // "a" after it as one sequence.
  for (const Case& c : cases) {
    EXPECT_EQ(keyWordOf(c.text), c.word) << c.name;
  }
}

}  // namespace
