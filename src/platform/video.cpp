/*
 * Keeps a text screen, its cursor, mode and page in one VideoShared block that several processes
 * can share. The block starts as a static object private to the process; videoOpenShared moves it
 * into a memory file and puts the descriptor number in the environment, where videoAttachShared in
 * a child finds it. The other functions reach the block through videoShared and videoMemory, which
 * must change together, and take no lock.
 */
#include "platform/video.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

VideoShared staticVideo = {{}, 0, 0, CURSOR_SHAPE_COLOUR, VIDEO_MODE_COLOUR_TEXT, 0};

// On failure both pointers stay as they were, so the previous block remains in use.
int mapDescriptor(int fd) {
  void* p = mmap(nullptr, sizeof(VideoShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return 0;
  videoShared = static_cast<VideoShared*>(p);
  videoMemory = videoShared->cells;
  return 1;
}

}  // namespace

uint8_t* videoMemory = staticVideo.cells;
VideoShared* videoShared = &staticVideo;

int videoOpenShared() {
  int fd = memfd_create("ztmac-video", 0);  // no CLOEXEC: children inherit it
  if (fd < 0) return 0;
  // A new memory file is empty, and touching a mapped page beyond its end would raise SIGBUS.
  if (ftruncate(fd, sizeof(VideoShared)) != 0) {
    close(fd);
    return 0;
  }
  // Copied before mapDescriptor redirects videoShared; afterwards the old contents would no longer
  // be reachable through it.
  VideoShared before = *videoShared;
  if (!mapDescriptor(fd)) {
    close(fd);
    return 0;
  }
  *videoShared = before;
  char text[16];
  std::snprintf(text, sizeof text, "%d", fd);
  setenv(VIDEO_FD_VARIABLE, text, 1);
  return 1;
}

int videoAttachShared() {
  const char* text = std::getenv(VIDEO_FD_VARIABLE);
  if (text == nullptr || *text == 0) return 0;
  char* end = nullptr;
  long fd = std::strtol(text, &end, 10);
  // Trailing characters are refused ("12x" stops at x), and the upper bound keeps the cast to int
  // exact.
  if (*end != 0 || fd < 0 || fd > 1 << 20) return 0;
  return mapDescriptor(static_cast<int>(fd));
}

uint8_t videoGetMode() { return videoShared->mode; }
uint8_t videoGetPage() { return videoShared->page; }

void videoSetMode(uint8_t mode) {
  for (int i = 0; i < VIDEO_BYTES; i += 2) {
    videoMemory[i] = ' ';
    videoMemory[i + 1] = 0x07;
  }
  videoShared->mode = mode;
  videoShared->page = 0;
  videoShared->cursorShape = CURSOR_SHAPE_COLOUR;
  videoShared->cursorRow = 0;
  videoShared->cursorColumn = 0;
}

void videoSetPage(uint8_t page) { videoShared->page = page; }
void videoSetCursorShape(uint16_t shape) { videoShared->cursorShape = shape; }
uint16_t videoGetCursorShape() { return videoShared->cursorShape; }

void videoSetCursorPosition(int row, int column) {
  videoShared->cursorRow = static_cast<uint8_t>(row);
  videoShared->cursorColumn = static_cast<uint8_t>(column);
}

void videoGetCursorPosition(int* row, int* column) {
  *row = videoShared->cursorRow;
  *column = videoShared->cursorColumn;
}

// Moves the window by one row; columns 10 to 19 give a width of 20 bytes.
void videoScroll(int top, int left, int bottom, int right, int down, uint8_t attr) {
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (bottom >= VIDEO_ROWS) bottom = VIDEO_ROWS - 1;
  if (right >= VIDEO_COLUMNS) right = VIDEO_COLUMNS - 1;
  if (top > bottom || left > right) return;
  size_t width = static_cast<size_t>(right - left + 1) * 2;
  auto cell = [](int row, int column) {
    return videoMemory + row * VIDEO_COLUMNS * 2 + column * 2;
  };
  if (!down) {
    for (int row = top; row < bottom; ++row)
      std::memmove(cell(row, left), cell(row + 1, left), width);
  } else {
    // Runs from the bottom up so that each row is copied before it is overwritten.
    for (int row = bottom; row > top; --row)
      std::memmove(cell(row, left), cell(row - 1, left), width);
  }
  uint8_t* blank = cell(down ? top : bottom, left);
  for (size_t i = 0; i < width; i += 2) {
    blank[i] = ' ';
    blank[i + 1] = attr;
  }
}

// Runs on into the next row, stops at the screen's end and leaves the cursor in place.
void videoWriteRepeated(uint8_t ch, uint8_t attr, int count) {
  int offset = (videoShared->cursorRow * VIDEO_COLUMNS + videoShared->cursorColumn) * 2;
  for (int i = 0; i < count && offset < VIDEO_BYTES; ++i, offset += 2) {
    videoMemory[offset] = ch;
    videoMemory[offset + 1] = attr;
  }
}
