/*
 * Draws a progress line on stderr for the file being copied and a summary of the run, and passes
 * stop requests on to the copy code. progressSetUp comes first, as it installs the hooks and
 * clears the totals; then progressBegin and progressEnd enclose each file, and progressTotal
 * closes the run. In between, the copy code drives the display through onBlock. The file's state
 * is in static variables, so one file at a time can be shown.
 */
#include "zt/ztprogress.h"

#include <cstdio>
#include <cstring>

#include "link/copyhooks.h"
#include "platform/clock.h"
#include "platform/hostfiles.h"

namespace {

constexpr uint64_t REDRAW_MS = 100;

int showing = 0;
char fileName[128];
uint64_t fileSize = 0;
uint64_t fileBytes = 0;
uint64_t fileStartMs = 0;
uint64_t lastDrawMs = 0;
uint64_t runStartMs = 0;
uint64_t totalBytes = 0;
int totalFiles = 0;

void formatRate(double bytesPerSecond, char* out, int size) {
  if (bytesPerSecond >= 1e6) {
    std::snprintf(out, size, "%.1f MB/s", bytesPerSecond / 1e6);
  } else {
    // 5760 bytes a second reads "5.8 kB/s".
    std::snprintf(out, size, "%.1f kB/s", bytesPerSecond / 1e3);
  }
}

void draw(int finished) {
  uint64_t now = clockMonotonicMs();
  double seconds = static_cast<double>(now - fileStartMs) / 1000.0;
  // No time may have passed yet on the first drawing, hence the guard against dividing by zero.
  double rate = seconds > 0 ? static_cast<double>(fileBytes) / seconds : 0;
  int percent = fileSize ? static_cast<int>(fileBytes * 100 / fileSize) : 100;
  // Bytes beyond the announced size would exceed 100, so an unfinished copy shows 99: 1024 of 1000
  // bytes is 102 percent.
  if (percent > 100 || finished) percent = finished ? 100 : 99;
  char rateText[24];
  formatRate(rate, rateText, sizeof rateText);
  char tail[96];
  if (finished) {
    std::snprintf(tail, sizeof tail, "  %llu bytes  100%%  %s  %.1f s",
                  static_cast<unsigned long long>(fileBytes), rateText, seconds);
  } else {
    // The size is compared first because the unsigned difference would wrap. 125 seconds left
    // prints as 2:05.
    uint64_t left =
        rate > 0 && fileSize > fileBytes ? static_cast<uint64_t>((fileSize - fileBytes) / rate) : 0;
    std::snprintf(tail, sizeof tail, "  %llu/%llu bytes  %3d%%  %s  %llu:%02llu left",
                  static_cast<unsigned long long>(fileBytes),
                  static_cast<unsigned long long>(fileSize), percent, rateText,
                  static_cast<unsigned long long>(left / 60),
                  static_cast<unsigned long long>(left % 60));
  }
  // One column stays free so that the line does not wrap, which would make the carriage return go
  // back to the wrong row.
  int columns = hostTerminalColumns(2) - 1;
  int room = columns - static_cast<int>(std::strlen(tail));
  if (room < 8) room = 8;
  // The name is padded or cut to room, which keeps the figures in place; the escape sequence
  // erases what a longer line left behind.
  std::fprintf(stderr, "\r%-*.*s%s\033[K", room, room, fileName, tail);
  if (finished) std::fputc('\n', stderr);
  std::fflush(stderr);
  lastDrawMs = now;
}

void onBlock(uint32_t blockNumber) {
  // The block has only started, so the ones before it count: block 9 means 8 * 128 = 1024 bytes.
  fileBytes = static_cast<uint64_t>(blockNumber - 1) * 128;
  if (showing && clockMonotonicMs() - lastDrawMs >= REDRAW_MS) draw(0);
}

int onStopAsked() { return hostStopRequested(); }

}  // namespace

void progressSetUp(int show) {
  showing = show;
  // The hooks are installed even when nothing is shown, since stop requests must still get
  // through; those not set below stay null.
  std::memset(&copyHooks, 0, sizeof copyHooks);
  copyHooks.blockStarted = onBlock;
  copyHooks.stopRequested = onStopAsked;
  copyHooks.waitStopRequested = onStopAsked;
  runStartMs = clockMonotonicMs();
  totalBytes = 0;
  totalFiles = 0;
}

void progressBegin(const char* name, uint64_t size) {
  std::snprintf(fileName, sizeof fileName, "%s", name);
  fileSize = size;
  fileBytes = 0;
  fileStartMs = clockMonotonicMs();
  lastDrawMs = 0;
  if (showing) draw(0);
}

void progressEnd(int moved, uint64_t bytes) {
  // Only a moved file enters the totals, whether shown or not. Its byte count replaces the
  // estimate made from whole blocks.
  if (moved) {
    fileBytes = bytes;
    totalBytes += bytes;
    ++totalFiles;
  }
  if (!showing) return;
  if (moved) {
    draw(1);
  } else {
    // A file that was not moved has its line erased, leaving the row free for whatever is printed
    // next.
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
  }
}

void progressTotal() {
  if (!showing || totalFiles == 0) return;
  double seconds = static_cast<double>(clockMonotonicMs() - runStartMs) / 1000.0;
  char rateText[24];
  formatRate(seconds > 0 ? static_cast<double>(totalBytes) / seconds : 0, rateText,
             sizeof rateText);
  std::fprintf(stderr, "%d file%s, %llu bytes in %.1f s, %s\n", totalFiles,
               totalFiles == 1 ? "" : "s", static_cast<unsigned long long>(totalBytes), seconds,
               rateText);
}
