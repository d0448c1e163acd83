/*
 * Checks where a module's progress bar appears, in video memory and as escapes on a terminal. The
 * fixture blanks the shared screen and moves to a temporary folder. Its run helper passes a plain
 * byte copy to moduleRun as the conversion, and the tests then read characters and attributes back
 * from videoMemory. The terminal tests leave that screen aside: a child process draws on a
 * pseudo-terminal and the parent searches the bytes it sent. The screen is blanked once per test,
 * so a second run draws over what the first left.
 */
#include "modules/common/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/input.h"
#include "modules/common/output.h"
#include "platform/modterm.h"
#include "platform/video.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t SCREEN_ATTR = 0x1E;

std::string rowText(int row) {
  std::string text;
  // A cell is two bytes, the character at the even offset and the attribute after it: row 1,
  // column 2 is cell 82, so its character is byte 164.
  for (int c = 0; c < VIDEO_COLUMNS; c++)
    text += static_cast<char>(videoMemory[(row * VIDEO_COLUMNS + c) * 2]);
  return text;
}

// Compares the odd bytes with the SetUp fill, so zero after a run means that only characters were
// changed.
int attributesChanged() {
  int changed = 0;
  for (int i = 1; i < VIDEO_BYTES; i += 2) changed += videoMemory[i] != SCREEN_ATTR;
  return changed;
}

// Global because the conversion takes no arguments; reset it before a run, or an older value could
// pass for a new one.
int dotsDuringRun = 0;

int copyConversion() {
  uint8_t b;
  uint64_t n = 0;
  while (readInputByte(&b)) {
    if (++n == 500000) dotsDuringRun = progressDots();
    if (!writeOutputByte(b)) return 0;
  }
  // The read loop does not tell why it ended, so moduleExitCode decides: 1 if it is zero,
  // otherwise 0.
  return moduleExitCode == 0;
}

// The module draws into the shared video memory, as when ZTMAC starts it.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = fs::current_path();
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/moduleprogress_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::current_path(dir);
    ASSERT_EQ(videoOpenShared(), 1);
    for (int i = 0; i < VIDEO_BYTES; i += 2) {
      videoMemory[i] = ' ';
      videoMemory[i + 1] = SCREEN_ATTR;
    }
  }
  void TearDown() override {
    // Leave the folder before deleting it, so the process does not stand in a directory that is
    // gone.
    fs::current_path(saved);
    fs::remove_all(dir);
  }
  // Builds a C argv: program name first, null pointer last and not counted. The pointers lead into
  // the strings of words, so words must not grow once they are collected.
  int run(std::vector<std::string> words, int role) {
    words.insert(words.begin(), "module");
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return moduleRun(static_cast<int>(words.size()), argv.data(), "Word Perfect 3.0 ", role,
                     copyConversion);
  }
  fs::path saved;
  fs::path dir;
};

TEST_F(Progress, FixedRowsForAZeroLengthInput) {
  std::ofstream("EMPTY.WP").close();
  ASSERT_EQ(run({"EMPTY.WP", "/O", "/V"}, MODULE_FROM), EXIT_OK);
  EXPECT_EQ(progressDots(), 51);
  // 16 blanks, the > in column 16, 51 dots, the < in column 68 and 11 blanks make 80 columns; the
  // scale also adds up to 80.
  std::string bar = std::string(16, ' ') + ">" + std::string(51, '.') + "<" + std::string(11, ' ');
  std::string scale = std::string(16, ' ') + "0%" + std::string(10, ' ') + "25%" +
                      std::string(9, ' ') + "50%" + std::string(10, ' ') + "75%" +
                      std::string(10, ' ') + "100%" + std::string(10, ' ');
  EXPECT_EQ(rowText(10), bar);
  EXPECT_EQ(rowText(11), scale);
  // The writer's bar stands on rows 19 and 20.
  ASSERT_EQ(run({"OUT.WP", "/O", "/V"}, MODULE_TO), EXIT_OK);
  EXPECT_EQ(rowText(19), bar);
  EXPECT_EQ(rowText(20), scale);
  EXPECT_EQ(attributesChanged(), 0);
}

TEST_F(Progress, BelowTheCursorAndALargeInput) {
  {
    // The inner block closes the stream, so the whole input is written out before the module opens
    // it.
    std::ofstream out("BIG.WP", std::ios::binary);
    out << std::string(1000000, 'a');
  }
  videoSetCursorPosition(5, 3);
  dotsDuringRun = 0;
  ASSERT_EQ(run({"BIG.WP", "/B", "/O"}, MODULE_FROM), EXIT_OK);
  EXPECT_EQ(fs::file_size("QVL99INT.TMP"), 1000000u);
  EXPECT_EQ(progressDots(), 51);
  // Half of the input consumed: about half of the dots.
  EXPECT_GE(dotsDuringRun, 25);
  EXPECT_LE(dotsDuringRun, 27);
  EXPECT_EQ(rowText(6),
            std::string(3, ' ') + ">" + std::string(51, '.') + "<" + std::string(24, ' '));
  // Counted from the bar's left end, the middle labels start at 13, 26 and 39 here, but at 12, 24
  // and 37 in the fixed-row scale; 0% and 100% start at 0 and 50 in both.
  EXPECT_EQ(rowText(7).substr(0, 57), std::string(3, ' ') + "0%" + std::string(11, ' ') + "25%" +
                                          std::string(10, ' ') + "50%" + std::string(10, ' ') +
                                          "75%" + std::string(8, ' ') + "100%");
  EXPECT_EQ(attributesChanged(), 0);
}

TEST_F(Progress, CursorLowOnTheScreenScrollsByFiveLines) {
  std::ofstream("EMPTY.WP").close();
  videoMemory[(10 * VIDEO_COLUMNS) * 2] = 'X';
  videoMemory[0] = 'T';                                  // row 0 stays
  videoMemory[(23 * VIDEO_COLUMNS + 4) * 2 + 1] = 0x70;  // the attribute under the cursor
  videoSetCursorPosition(23, 4);
  ASSERT_EQ(run({"EMPTY.WP", "/B", "/O"}, MODULE_FROM), EXIT_OK);
  EXPECT_EQ(rowText(0)[0], 'T');
  // Scrolling by five moves the mark from row 10 to row 5.
  EXPECT_EQ(rowText(5)[0], 'X');
  // After scrolling the bar starts in column 0, although the cursor stood in column 4.
  EXPECT_EQ(rowText(20).substr(0, 53), ">" + std::string(51, '.') + "<");
  EXPECT_EQ(rowText(21).substr(0, 2), "0%");
  // The five new lines at the bottom of the window carry that attribute.
  for (int row = 19; row <= 23; row++)
    EXPECT_EQ(videoMemory[(row * VIDEO_COLUMNS + 79) * 2 + 1], 0x70) << row;
  EXPECT_EQ(videoMemory[(24 * VIDEO_COLUMNS + 79) * 2 + 1], SCREEN_ATTR);
  // Row 21 is still above the threshold: the bar goes right below it.
  std::ofstream("EMPTY.WP").close();
  videoSetCursorPosition(21, 0);
  ASSERT_EQ(run({"EMPTY.WP", "/B", "/O"}, MODULE_FROM), EXIT_OK);
  EXPECT_EQ(rowText(22).substr(0, 53), ">" + std::string(51, '.') + "<");
  EXPECT_EQ(rowText(23).substr(0, 2), "0%");
}

// The real module program, started as ZTMAC starts it (the shared video
// memory named in its environment), draws into this process's screen.
TEST_F(Progress, AChildModuleDrawsIntoTheSharedScreen) {
  {
    std::ofstream out("LETTER.WP", std::ios::binary);
    out << "Dear reader,\r\n";
  }
  videoSetCursorPosition(12, 7);
  pid_t child = fork();
  if (child == 0) {
    execl(ZTMAC_BIN_DIR "/wp3read", "wp3read", "LETTER.WP", "/B", "/O",
          static_cast<char *>(nullptr));
    // _exit keeps a failed exec from running the test program's own exit handlers in the child.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(rowText(13),
            std::string(7, ' ') + ">" + std::string(51, '.') + "<" + std::string(20, ' '));
  EXPECT_EQ(rowText(14).substr(7, 2), "0%");
  EXPECT_EQ(attributesChanged(), 0);
}

TEST_F(Progress, NoDisplayWithN) {
  std::ofstream("EMPTY.WP").close();
  ASSERT_EQ(run({"EMPTY.WP", "/N", "/B"}, MODULE_FROM), EXIT_OK);
  EXPECT_EQ(progressDots(), 0);
  for (int row = 0; row < VIDEO_ROWS; row++) EXPECT_EQ(rowText(row), std::string(80, ' '));
}

// Run alone on a terminal: the module asks the terminal for its cursor and
// draws with ANSI escapes. The terminal here is a real pseudo-terminal; the
// test answers the cursor position report as a terminal would.
std::string drawOnTerminal(const char *report) {
  int master = -1;
  struct winsize ws = {25, 80, 0, 0};
  pid_t child = forkpty(&master, nullptr, nullptr, &ws);
  if (child == 0) {
    // Without this the child would inherit the shared screen named by an earlier test and not turn
    // to the terminal.
    unsetenv(VIDEO_FD_VARIABLE);
    modScreenOpen();
    progressStart(0, 1, PROGRESS_READER_ROW);
    progressFinish();
    _exit(modScreenKind() == MODSCREEN_TERMINAL ? 0 : 1);
  }
  std::string seen;
  bool answered = false;
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    // Three seconds of silence end the loop, as does a read that fails or returns nothing once the
    // child has closed its side.
    if (poll(&p, 1, 3000) <= 0) break;
    char chunk[512];
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    seen.append(chunk, static_cast<size_t>(n));
    // Searches all output so far, because the request may be split between two reads; it is
    // answered once.
    if (!answered && seen.find("\x1b[6n") != std::string::npos) {
      answered = true;
      if (report != nullptr) (void)!write(master, report, std::strlen(report));
    }
  }
  int status = 0;
  // Wait before closing the master, since closing it first would hang up the terminal on a child
  // still running.
  waitpid(child, &status, 0);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return seen;
}

TEST(ProgressTerminal, AsksTheCursorAndDrawsBelowIt) {
  std::string out = drawOnTerminal("\x1b[8;5R");  // row 7, column 4
  EXPECT_NE(out.find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(out.find("S"), std::string::npos) << "no scrolling";
  EXPECT_NE(out.find("\x1b[9;5H>"), std::string::npos);
  EXPECT_NE(out.find("\x1b[9;57H<"), std::string::npos);
  EXPECT_NE(out.find("\x1b[9;56H."), std::string::npos);  // the 51st dot
  // Escapes count from 1: the bar starts in column 5, so 100% starts 50 further on, in column 55.
  EXPECT_NE(out.find("\x1b[10;55H1\x1b[10;56H0\x1b[10;57H0"), std::string::npos);
  // At the end the cursor goes to the line below the scale.
  EXPECT_EQ(out.substr(out.size() - 7), "\x1b[11;1H");
}

TEST(ProgressTerminal, LowCursorScrollsTheTerminal) {
  std::string out = drawOnTerminal("\x1b[24;1R");  // row 23
  EXPECT_NE(out.find("\x1b[2;24r\x1b[24;1H\x1b[5S\x1b[r"), std::string::npos);
  EXPECT_NE(out.find("\x1b[21;1H>"), std::string::npos);
  EXPECT_NE(out.find("\x1b[22;1H0"), std::string::npos);
}

TEST(ProgressTerminal, NoAnswerCountsAsTheLastRow) {
  std::string out = drawOnTerminal(nullptr);
  EXPECT_NE(out.find("\x1b[5S"), std::string::npos);
  EXPECT_NE(out.find("\x1b[21;1H>"), std::string::npos);
}

}  // namespace
