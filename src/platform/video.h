// Text video memory: 80 x 25 character/attribute pairs (code page 437) and
// the hardware cursor, as the PC's colour text adapter holds them.
//
// The cells live in a shared memory mapping (memfd) once videoOpenShared()
// has run, so that a child program started with the mapping's descriptor
// (environment variable ZTMAC_VIDEO_FD) writes into the same screen. Before
// that, and in headless test runs, they live in a static array; every
// routine works the same on both. Nothing here draws on the terminal: the
// renderer (platform/terminal.h) copies the cells out when it runs.
#pragma once
#include <cstdint>

constexpr int VIDEO_ROWS = 25;
constexpr int VIDEO_COLUMNS = 80;
constexpr int VIDEO_BYTES = VIDEO_ROWS * VIDEO_COLUMNS * 2;  // 4000
constexpr uint16_t CURSOR_SHAPE_HIDDEN = 0x2020;             // start line with bit 5: off
constexpr uint16_t CURSOR_SHAPE_COLOUR = 0x0607;             // lines 6-7 of a colour cell
constexpr uint8_t VIDEO_MODE_COLOUR_TEXT = 3;                // 80 x 25, 16 colours
constexpr const char* VIDEO_FD_VARIABLE = "ZTMAC_VIDEO_FD";

// The shared record: cells, then the hardware cursor and the mode.
struct VideoShared {
  uint8_t cells[VIDEO_BYTES];  // row x 160 + column x 2: character, attribute
  uint8_t cursorRow;
  uint8_t cursorColumn;
  uint16_t cursorShape;  // start line high, end line low; 2020h hidden
  uint8_t mode;
  uint8_t page;
};

// The cells every screen primitive writes into (never null).
extern uint8_t* videoMemory;
// The whole shared record (cells, cursor, mode); videoMemory is its cells.
extern VideoShared* videoShared;

// Moves the video memory into a new memfd mapping (contents kept) and puts
// its descriptor, inheritable by children, into ZTMAC_VIDEO_FD. 1 on
// success; 0 leaves the static array in use.
int videoOpenShared();
// In a child program: maps the screen named by ZTMAC_VIDEO_FD. 1 if
// attached; 0 (no variable, bad descriptor) leaves the static array in use.
int videoAttachShared();

// BIOS video services on the array.
uint8_t videoGetMode();  // mode (3, colour text)
uint8_t videoGetPage();  // active display page (0)
// Sets the mode: blanks every cell with attribute 07h, cursor to (0, 0)
// with the colour shape, page 0.
void videoSetMode(uint8_t mode);
void videoSetPage(uint8_t page);
void videoSetCursorShape(uint16_t shape);
uint16_t videoGetCursorShape();
void videoSetCursorPosition(int row, int column);
void videoGetCursorPosition(int* row, int* column);
// Scrolls the window rows top..bottom, columns left..right by one line, up
// (down = 0) or down (down = 1); the new line is blank in attribute attr.
void videoScroll(int top, int left, int bottom, int right, int down, uint8_t attr);
// Writes count copies of ch in attr from the hardware cursor on, without
// moving the cursor (the BIOS write-character service).
void videoWriteRepeated(uint8_t ch, uint8_t attr, int count);
