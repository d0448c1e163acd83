/*
 * Draws a module's progress display on one of two screens, or on none; the choice held in kind
 * steers each drawing call. On a terminal, drawing becomes escape sequences gathered in pending,
 * sent when that fills, on a flush or close, or before the cursor is asked for. In video memory
 * the cells change at once. modScreenOpen or modScreenUse must come first, since it sets the size
 * that positions are checked against.
 */
#include "platform/modterm.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/video.h"

namespace {

constexpr int DEFAULT_ROWS = 25;
constexpr int DEFAULT_COLUMNS = 80;
constexpr int REPORT_WAIT_MS = 500;

int kind = MODSCREEN_NONE;
int rows = DEFAULT_ROWS;
int columns = DEFAULT_COLUMNS;
// It is -1 while nothing is drawn, and modScreenClose then leaves the cursor where it is.
int lowestRow = -1;  // lowest row drawn on the terminal

char pending[4096];
size_t pendingLength = 0;

void sendPending() {
  size_t done = 0;
  while (done < pendingLength) {
    ssize_t n = write(STDOUT_FILENO, pending + done, pendingLength - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a terminal that takes nothing loses the display, nothing else
    done += static_cast<size_t>(n);
  }
  pendingLength = 0;
}

void emit(const char *text, size_t length) {
  // Room is made first, so the copy cannot run past the buffer: with 4090 bytes waiting, 10 more
  // would make 4100, so the 4090 go out before them.
  if (pendingLength + length > sizeof pending) sendPending();
  std::memcpy(pending + pendingLength, text, length);
  pendingLength += length;
}

void emitf(const char *format, int a, int b) {
  char text[48];
  int n = std::snprintf(text, sizeof text, format, a, b);
  if (n > 0) emit(text, static_cast<size_t>(n));
}

void readTerminalSize() {
  struct winsize ws;
  // A terminal that does not know its size may report 0 by 0; the defaults then stay.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
}

// Reads the answer to ESC [ 6 n, "ESC [ row ; column R", from fd.
int readCursorReport(int fd, int *row, int *column) {
  char answer[32];
  size_t length = 0;
  while (length < sizeof answer - 1) {
    struct pollfd p = {fd, POLLIN, 0};
    int ready = poll(&p, 1, REPORT_WAIT_MS);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    // One byte at a time, so that nothing typed after the closing R is taken from the program's
    // input.
    ssize_t n = read(fd, answer + length, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    if (answer[length++] == 'R') break;
  }
  answer[length] = 0;
  // Keys typed earlier may stand before the report, so its start is searched for: "abESC[5;10R"
  // gives row 4, column 9.
  const char *start = std::strstr(answer, "\x1b[");
  int r = 0;
  int c = 0;
  if (start == nullptr || std::sscanf(start, "\x1b[%d;%dR", &r, &c) != 2 || r < 1 || c < 1)
    return 0;
  *row = r - 1;
  *column = c - 1;
  return 1;
}

int askTerminalCursor(int *row, int *column) {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  if (tcgetpgrp(fd) != getpgrp()) {  // in the background the query would stop us
    close(fd);
    return 0;
  }
  // Signals wait while the terminal is raw, so that it is always restored.
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP}) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &before);
  struct termios saved;
  int found = 0;
  if (tcgetattr(fd, &saved) == 0) {
    struct termios raw = saved;
    // Without ICANON the answer arrives though no newline ends it; without ECHO it does not appear
    // on the display.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) == 0) {
      // What is waiting goes out first, so that the position reported is the one after all drawing
      // so far.
      sendPending();
      if (write(fd, "\x1b[6n", 4) == 4) found = readCursorReport(fd, row, column);
      tcsetattr(fd, TCSANOW, &saved);
    }
  }
  close(fd);
  // Signals held back arrive here, once the terminal has its saved modes again.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return found;
}

}  // namespace

int modStartedByZtmac() { return std::getenv(VIDEO_FD_VARIABLE) != nullptr; }

void modTellStandardError(const char *text) {
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int modScreenOpen() {
  if (videoAttachShared())
    modScreenUse(MODSCREEN_VIDEO);
  else if (isatty(STDOUT_FILENO))
    modScreenUse(MODSCREEN_TERMINAL);
  else
    modScreenUse(MODSCREEN_NONE);
  return kind;
}

void modScreenUse(int newKind) {
  kind = newKind;
  rows = DEFAULT_ROWS;
  columns = DEFAULT_COLUMNS;
  lowestRow = -1;
  // Output still gathered for the previous screen is dropped, not sent.
  pendingLength = 0;
  if (kind == MODSCREEN_TERMINAL) readTerminalSize();
}

int modScreenKind() { return kind; }

int modScreenRows() { return rows; }

int modScreenColumns() { return columns; }

int modScreenCursor(int *row, int *column) {
  if (kind == MODSCREEN_TERMINAL) return askTerminalCursor(row, column);
  if (kind == MODSCREEN_VIDEO) {
    videoGetCursorPosition(row, column);
    return 1;
  }
  return 0;
}

void modScreenScrollUp(int top, int bottom, int lines) {
  if (kind == MODSCREEN_NONE || top < 0 || bottom >= rows || top > bottom || lines <= 0) return;
  if (kind == MODSCREEN_VIDEO) {
    int row = 0;
    int column = 0;
    videoGetCursorPosition(&row, &column);
    uint8_t attr = 0x07;
    // Each cell is a character byte and then its attribute: with 80 columns, row 2, column 5 has
    // its attribute at (2 * 80 + 5) * 2 + 1 = 331.
    if (row >= 0 && row < VIDEO_ROWS && column >= 0 && column < VIDEO_COLUMNS)
      attr = videoMemory[(row * VIDEO_COLUMNS + column) * 2 + 1];
    for (int i = 0; i < lines; i++) videoScroll(top, 0, bottom, VIDEO_COLUMNS - 1, 0, attr);
    return;
  }
  emitf("\x1b[%d;%dr", top + 1, bottom + 1);
  emitf("\x1b[%d;1H", bottom + 1, 0);
  emitf("\x1b[%dS", lines, 0);
  // Gives the whole screen back as scroll region; otherwise later output would still scroll only
  // within these rows.
  emit("\x1b[r", 3);
}

void modScreenPutChar(int row, int column, uint8_t ch) {
  if (row < 0 || row >= rows || column < 0 || column >= columns) return;
  if (kind == MODSCREEN_VIDEO) {
    // As the BIOS does it: the cursor moves there, the character goes
    // into the cell and the attribute stays.
    videoSetCursorPosition(row, column);
    videoMemory[(row * VIDEO_COLUMNS + column) * 2] = ch;
  } else if (kind == MODSCREEN_TERMINAL) {
    emitf("\x1b[%d;%dH", row + 1, column + 1);
    char c = ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
    emit(&c, 1);
    if (row > lowestRow) lowestRow = row;
  }
}

void modScreenFlush() {
  if (kind == MODSCREEN_TERMINAL) sendPending();
}

void modScreenClose() {
  if (kind == MODSCREEN_TERMINAL && lowestRow >= 0) {
    // Lowest row 10 of 25 gives row 11, sent as 12; lowest row 24 has no line below, so the cursor
    // stays on row 24.
    int row = lowestRow + 1 < rows ? lowestRow + 1 : rows - 1;
    emitf("\x1b[%d;%dH", row + 1, 1);
    lowestRow = -1;
  }
  modScreenFlush();
}
