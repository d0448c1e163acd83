#include "platform/terminal.h"

#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "platform/headlessflag.h"
#include "platform/keywords.h"
#include "platform/signals.h"
#include "platform/video.h"

namespace {

constexpr int ESCAPE_DELAY_MS = 25;
constexpr int64_t RENDER_INTERVAL_NS = 50'000'000;  // busy loops show their progress this often

volatile sig_atomic_t isOpen = 0;
volatile sig_atomic_t continued = 0;  // SIGCONT came: the terminal must be taken back
SCREEN* terminalScreen = nullptr;
char openError[160];
uint8_t shown[VIDEO_BYTES];  // the cells as last put on the terminal
int redrawAll = 1;
int brightByColour = 0;  // the terminal has colours 8-15
int hasColour = 0;
short pairOf[8][16];  // colour pair of background x foreground, 0 unassigned
short pairsUsed = 0;
int cursorVisible = -1;
int shownCursorRow = -1, shownCursorColumn = -1;
int64_t lastRenderNs = 0;
// Function keys that ncurses numbers only at run time (Ctrl-Home...).
struct NamedKey {
  const char* capability;
  uint16_t word;
  int code;
};
NamedKey namedKeys[] = {
    {"kHOM5", KEYWORD_CTRL_HOME, 0},
    {"kEND5", KEYWORD_CTRL_END, 0},
    {"kLFT5", 0x7300, 0},
    {"kRIT5", 0x7400, 0},
    {"kPRV5", 0x8400, 0},
    {"kNXT5", 0x7600, 0},
};

int64_t monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// VGA colour numbers (blue is 1, red 4) to curses colour numbers.
constexpr short CURSES_COLOUR[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void onContinue(int) { continued = 1; }

// Stopped from outside (SIGSTOP) and continued, the program finds the
// terminal as the shell left it, in the shell's modes and with the shell's
// text on it: the program's modes are set again and the screen is redrawn.
void takeBackAfterStop() {
  if (!continued) return;
  continued = 0;
  reset_prog_mode();
  redrawAll = 1;
}

void watchContinue() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onContinue;  // no SA_RESTART: a blocked wait ends and redraws
  sigemptyset(&action.sa_mask);
  sigaction(SIGCONT, &action, nullptr);
}

int terminalSize(int* rows, int* columns) {
  winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  *rows = size.ws_row;
  *columns = size.ws_col;
  return 1;
}

// The glyphs need a UTF-8 character type; without one in the environment
// the terminal still gets UTF-8 (as terminals of today expect).
void chooseLocale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  }
}

short colourPair(uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  if (!brightByColour) fg &= 7;
  short& pair = pairOf[bg][fg];
  if (pair == 0 && pairsUsed + 1 < COLOR_PAIRS) {
    pair = ++pairsUsed;
    short fgColour = static_cast<short>(CURSES_COLOUR[fg & 7] + (fg & 8));
    init_pair(pair, fgColour, CURSES_COLOUR[bg]);
  }
  return pair;
}

void putCell(int row, int column, uint8_t ch, uint8_t attr) {
  wchar_t text[2] = {static_cast<wchar_t>(CP437_UNICODE[ch]), 0};
  attr_t style = A_NORMAL;
  short pair = 0;
  if (hasColour) {
    pair = colourPair(attr);
    if ((attr & 0x08) && !brightByColour) style |= A_BOLD;
  } else {
    if ((attr & 0x70) && !(attr & 0x07)) style |= A_REVERSE;
    if (attr & 0x08) style |= A_BOLD;
  }
  cchar_t cell;
  setcchar(&cell, text, style, pair, nullptr);
  mvadd_wch(row, column, &cell);
}

void findNamedKeys() {
  for (NamedKey& k : namedKeys) {
    char* sequence = tigetstr(const_cast<char*>(k.capability));
    if (sequence != nullptr && sequence != reinterpret_cast<char*>(-1)) {
      int code = key_defined(sequence);
      if (code > 0) k.code = code;
    }
  }
}

uint16_t functionKeyWord(int code) {
  for (const NamedKey& k : namedKeys) {
    if (k.code != 0 && k.code == code) return k.word;
  }
  if (code >= KEY_F(1) && code <= KEY_F(10))
    return static_cast<uint16_t>((0x3B + code - KEY_F(1)) << 8);
  switch (code) {
    case KEY_UP: return KEYWORD_UP;
    case KEY_DOWN: return KEYWORD_DOWN;
    case KEY_LEFT: return KEYWORD_LEFT;
    case KEY_RIGHT: return KEYWORD_RIGHT;
    case KEY_PPAGE:
    case KEY_A3: return KEYWORD_PGUP;
    case KEY_NPAGE:
    case KEY_C3: return KEYWORD_PGDN;
    case KEY_HOME:
    case KEY_A1: return KEYWORD_HOME;
    case KEY_END:
    case KEY_C1: return KEYWORD_END;
    case KEY_B2: return 0x4C00;
    case KEY_IC: return KEYWORD_INSERT;
    case KEY_DC: return KEYWORD_DELETE;
    case KEY_BACKSPACE: return KEYWORD_BACKSPACE;
    case KEY_ENTER: return KEYWORD_ENTER;
    case KEY_BTAB: return 0x0F00;
    case KEY_F(11): return 0x8500;
    case KEY_F(12): return 0x8600;
    default: return 0xFFFF;
  }
}

// Keys whose sequences the terminal sends though its terminal type does not
// name them (a terminal type that does not fit the terminal): the sequence
// after Esc and the key word.
struct FallbackKey {
  const char* sequence;
  uint16_t word;
};
constexpr FallbackKey FALLBACK_KEYS[] = {
    {"[A", KEYWORD_UP},          {"[B", KEYWORD_DOWN},       {"[C", KEYWORD_RIGHT},
    {"[D", KEYWORD_LEFT},        {"OA", KEYWORD_UP},         {"OB", KEYWORD_DOWN},
    {"OC", KEYWORD_RIGHT},       {"OD", KEYWORD_LEFT},       {"[H", KEYWORD_HOME},
    {"[F", KEYWORD_END},         {"OH", KEYWORD_HOME},       {"OF", KEYWORD_END},
    {"[1~", KEYWORD_HOME},       {"[7~", KEYWORD_HOME},      {"[4~", KEYWORD_END},
    {"[8~", KEYWORD_END},        {"[5~", KEYWORD_PGUP},      {"[6~", KEYWORD_PGDN},
    {"[2~", KEYWORD_INSERT},     {"[3~", KEYWORD_DELETE},    {"OP", KEYWORD_F1},
    {"[11~", KEYWORD_F1},        {"[[A", KEYWORD_F1},        {"[1;5H", KEYWORD_CTRL_HOME},
    {"[1;5F", KEYWORD_CTRL_END}, {"[7^", KEYWORD_CTRL_HOME}, {"[8^", KEYWORD_CTRL_END},
};

// The rest of a control sequence the terminal library did not know:
// parameters up to the final character (one character after SS3; Linux
// console function keys have "[" twice). Returns the key word of a key
// above, 0xFFFF for any other (a key a PC keyboard does not have, a mouse
// report), 0 when nothing followed the introducer.
uint16_t readSequence(wint_t introducer) {
  char text[16] = {static_cast<char>(introducer)};
  int length = 1;
  wint_t next = 0;
  if (wget_wch(stdscr, &next) != OK) return 0;
  text[length++] = static_cast<char>(next);
  if (introducer == '[' && next == '[' && wget_wch(stdscr, &next) == OK)
    text[length++] = static_cast<char>(next);
  while (introducer == '[' && next >= 0x20 && next <= 0x3F && wget_wch(stdscr, &next) == OK) {
    if (length < static_cast<int>(sizeof text) - 1) text[length++] = static_cast<char>(next);
  }
  for (const FallbackKey& k : FALLBACK_KEYS) {
    if (std::strcmp(k.sequence, text) == 0) return k.word;
  }
  if (std::strcmp(text, "[M") == 0) {  // a mouse report: three bytes follow
    for (int i = 0; i < 3 && wget_wch(stdscr, &next) == OK; ++i) {
    }
  }
  return 0xFFFF;
}

// A mouse report the terminal sends though none was asked for: its three
// bytes (or, in the decimal form, its fields up to M or m), all dropped.
void skipMouseReport() {
  wint_t next = 0;
  if (wget_wch(stdscr, &next) != OK) return;
  if (next >= '0' && next <= '9') {
    while (next != 'M' && next != 'm' && wget_wch(stdscr, &next) == OK) {
    }
    return;
  }
  wget_wch(stdscr, &next);
  wget_wch(stdscr, &next);
}

// Esc, or the key of a sequence that begins with it (nothing for a key a
// PC keyboard does not have). What follows an Esc otherwise is read next,
// as its own key: Alt with a key arrives as Esc and the key, and so do Esc
// and a key typed quickly under a terminal multiplexer, which cannot be
// told apart.
uint16_t escapeWord() {
  wtimeout(stdscr, 0);
  wint_t next = 0;
  int kind = wget_wch(stdscr, &next);
  if (kind == OK) {
    uint16_t word = next == '[' || next == 'O' ? readSequence(next) : 0;
    if (word != 0) return word;
    unget_wch(static_cast<wchar_t>(next));
  } else if (kind == KEY_CODE_YES) {
    ungetch(static_cast<int>(next));
  }
  return KEYWORD_ESC;
}

// One unit of terminal input as a key word; 0xFFFF for nothing to queue.
uint16_t inputWord(int kind, wint_t value) {
  if (kind == KEY_CODE_YES) {
    if (value == KEY_RESIZE) {
      redrawAll = 1;
      return 0xFFFF;
    }
    if (value == KEY_MOUSE) {
      wtimeout(stdscr, 0);
      skipMouseReport();
      return 0xFFFF;
    }
    return functionKeyWord(static_cast<int>(value));
  }
  if (value == 27) return escapeWord();
  if (value < 128) return keyWordForAscii(static_cast<uint8_t>(value));
  uint8_t ch = cp437FromUnicode(value);
  return ch ? ch : 0xFFFF;
}

// The terminal has gone (its other end closed) without a hang-up signal
// reaching the program: end as that signal would end it.
int inputHungUp() {
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

[[noreturn]] void hangUp() {
  sigset_t hup;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &hup, nullptr);
  raise(SIGHUP);
  terminalClose();
  std::exit(128 + SIGHUP);
}

// A terminal made smaller than the screen while the program runs shows why
// it shows nothing else, until it is large enough again.
void renderTooSmall() {
  erase();
  mvprintw(0, 0, "ZTMAC needs a terminal of at least 80 x 25 (this one is %d x %d).", COLS, LINES);
  refresh();
  redrawAll = 1;
}

}  // namespace

int terminalOpen() {
  if (isOpen) return 1;
  int rows = 0, columns = 0;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || !terminalSize(&rows, &columns)) {
    std::snprintf(openError, sizeof openError, "must run in a terminal.");
    return 0;
  }
  if (rows < VIDEO_ROWS || columns < VIDEO_COLUMNS) {
    std::snprintf(openError, sizeof openError,
                  "needs a terminal of at least 80 x 25 (this one is %d x %d).", columns, rows);
    return 0;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == 0) {
    std::snprintf(openError, sizeof openError, "the terminal type is not set (TERM).");
    return 0;
  }
  chooseLocale();
  // Before the terminal library starts, so that it leaves SIGINT and SIGTERM
  // to this handler.
  signalsRestoreOnFatal(terminalClose);
  set_escdelay(ESCAPE_DELAY_MS);
  terminalScreen = newterm(nullptr, stdout, stdin);
  if (terminalScreen == nullptr) {
    std::snprintf(openError, sizeof openError, "the terminal type %.60s is unknown (TERM).", type);
    return 0;
  }
  const char* placing = tigetstr(const_cast<char*>("cup"));
  if (placing == nullptr || placing == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(terminalScreen);
    terminalScreen = nullptr;
    std::snprintf(openError, sizeof openError,
                  "the terminal type %.60s cannot place the cursor (TERM).", type);
    return 0;
  }
  isOpen = 1;
  setPlatformHeadless(0);
  std::atexit(terminalClose);
  watchContinue();
  signal(SIGPIPE, SIG_IGN);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  hasColour = has_colors();
  if (hasColour) {
    start_color();
    brightByColour = COLORS >= 16;
  }
  findNamedKeys();
  std::memset(pairOf, 0, sizeof pairOf);
  pairsUsed = 0;
  redrawAll = 1;
  cursorVisible = -1;
  shownCursorRow = shownCursorColumn = -1;
  return 1;
}

const char* terminalOpenError() { return openError; }

void terminalClose() {
  if (!isOpen) return;
  isOpen = 0;
  curs_set(1);
  endwin();
  delscreen(terminalScreen);
  terminalScreen = nullptr;
  std::fflush(stdout);
}

int terminalIsOpen() { return isOpen; }

void terminalRender() {
  if (!isOpen) return;
  takeBackAfterStop();
  lastRenderNs = monotonicNs();
  if (LINES < VIDEO_ROWS || COLS < VIDEO_COLUMNS) {
    renderTooSmall();
    return;
  }
  int visible = (videoShared->cursorShape & 0x2000) == 0;
  int row = videoShared->cursorRow, column = videoShared->cursorColumn;
  if (row >= VIDEO_ROWS) row = VIDEO_ROWS - 1;
  if (column >= VIDEO_COLUMNS) column = VIDEO_COLUMNS - 1;
  if (!redrawAll && visible == cursorVisible && row == shownCursorRow &&
      column == shownCursorColumn && std::memcmp(shown, videoMemory, VIDEO_BYTES) == 0) {
    return;  // nothing changed since the last time
  }
  if (redrawAll) {
    clearok(stdscr, TRUE);
    werase(stdscr);
  }
  for (int offset = 0; offset < VIDEO_BYTES; offset += 2) {
    uint8_t ch = videoMemory[offset], attr = videoMemory[offset + 1];
    if (!redrawAll && shown[offset] == ch && shown[offset + 1] == attr) continue;
    shown[offset] = ch;
    shown[offset + 1] = attr;
    int cell = offset / 2;
    putCell(cell / VIDEO_COLUMNS, cell % VIDEO_COLUMNS, ch, attr);
  }
  redrawAll = 0;
  if (visible != cursorVisible) {
    curs_set(visible ? 1 : 0);
    cursorVisible = visible;
  }
  shownCursorRow = row;
  shownCursorColumn = column;
  move(row, column);
  refresh();
}

void terminalRenderIfDue() {
  if (isOpen && monotonicNs() - lastRenderNs >= RENDER_INTERVAL_NS) terminalRender();
}

void terminalBell() {
  if (isOpen) {
    beep();
  } else {
    std::fputc('\a', stderr);
  }
}

int terminalReadInput(int timeoutMs, uint16_t* words, int most) {
  if (!isOpen) return 0;
  if (continued) terminalRender();
  int taken = 0;
  wtimeout(stdscr, timeoutMs);
  for (;;) {
    wint_t value = 0;
    int kind = wget_wch(stdscr, &value);
    if (kind == ERR) {
      if (timeoutMs != 0 && inputHungUp()) hangUp();
      break;
    }
    uint16_t word = inputWord(kind, value);
    if (word != 0xFFFF) words[taken++] = word;
    if (redrawAll) terminalRender();
    wtimeout(stdscr, 0);  // then take only what is already there
    if (taken == most) break;
  }
  return taken;
}

int terminalInputDescriptor() { return STDIN_FILENO; }
