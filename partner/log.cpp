#include "partner/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "partner/names.h"

namespace {

int logFd = -1;

void writeLine(const char* line) {
  if (logFd < 0) return;
  // One write per line, so that a reader never sees half a line.
  const size_t n = strlen(line);
  if (write(logFd, line, n) != static_cast<ssize_t>(n)) {
    // A log that cannot be written must not stop the partner.
  }
}

}  // namespace

int openLog(const char* path) {
  closeLog();
  logFd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  return logFd >= 0;
}

void closeLog() {
  if (logFd >= 0) close(logFd);
  logFd = -1;
}

void logRequest(int code, const char* arg, const char* outcome, const uint8_t* macDetail,
                int detailLength) {
  if (logFd < 0) return;
  char line[1200];
  int n = snprintf(line, sizeof line, "%02X %s %s", code & 0xFF, arg, outcome);
  if (macDetail && detailLength > 0 && n < static_cast<int>(sizeof line) - 2) {
    line[n++] = ' ';
    line[n] = 0;
    const int start = n;
    n = macNameToUtf8(macDetail, detailLength, line, sizeof line - 1);
    for (int i = start; i < n; i++) {
      if (static_cast<unsigned char>(line[i]) < 0x20) line[i] = '?';  // keep one line
    }
  }
  line[n++] = '\n';
  line[n] = 0;
  writeLine(line);
}

void logNote(const char* text) {
  if (logFd < 0) return;
  char line[1200];
  snprintf(line, sizeof line, "# %s\n", text);
  writeLine(line);
}
