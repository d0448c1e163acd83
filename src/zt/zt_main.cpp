// zt: the transfers of ztmac from the shell, for scripts and whole-volume
// backups: list, get, put, make, remove, eject, free space, back up, restore.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/messages.h"
#include "core/state.h"
#include "link/linkcheck.h"
#include "link/linkhooks.h"
#include "platform/hostfiles.h"
#include "platform/uart.h"
#include "zt/ztcommands.h"
#include "zt/ztcommon.h"
#include "zt/ztoptions.h"
#include "zt/ztprogress.h"

namespace {

// The link's reports in zt's own words, on standard error.
void portSwitched(uint16_t missingPort, uint16_t newPort) {
  std::fprintf(stderr, "zt: COM%d is missing, using COM%d\n", missingPort + 1, newPort + 1);
}

void fatalReported(int index) { std::fprintf(stderr, "zt: %s\n", fatalMessages[index]); }

// COM1 is the device asked for; COM2 is left without one, so that a missing
// device is not replaced by another port. ZT_EXIT_OK when the partner
// answers, else the exit status, with the reason on stderr.
int openLine() {
  setenv("ZTMAC_COM1", ztOptions.port, 1);
  setenv("ZTMAC_COM2", "/nonexistent/zt-second-port", 1);
  if (ztOptions.dsrIgnored) {
    setenv("ZTMAC_DSR", "ignore", 1);
  } else {
    unsetenv("ZTMAC_DSR");
  }
  if (biosSerialPortWord(0) == 0) {
    int holder = uartPortHolder(0);
    if (holder != 0) {
      if (holder > 0) {
        std::fprintf(stderr, "zt: %s: in use by PID %d\n", ztOptions.port, holder);
      } else {
        std::fprintf(stderr, "zt: %s: in use by another program\n", ztOptions.port);
      }
      return ZT_EXIT_NO_PARTNER;
    }
    char reason[256];
    if (!uartOpenFailure(0, reason, sizeof reason))
      std::snprintf(reason, sizeof reason, "cannot open the serial line");
    std::fprintf(stderr, "zt: %s: %s\n", ztOptions.port, reason);
    return ZT_EXIT_NO_PORT;
  }
  if (!linkCheck()) {
    if (hostStopRequested()) return ZT_EXIT_INTERRUPTED;
    std::fprintf(stderr, "zt: %s: the Macintosh does not answer\n", ztOptions.port);
    return ZT_EXIT_NO_PARTNER;
  }
  return ZT_EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (!parseZtOptions(argc, argv)) return ZT_EXIT_USAGE;
  if (ztOptions.version) {
    printZtVersion();
    return ZT_EXIT_OK;
  }
  if (ztOptions.help) {
    printZtHelp(ztOptions.command);
    return ZT_EXIT_OK;
  }
  if (!checkZtOperands()) return ZT_EXIT_USAGE;
  if (!allocateBuffers()) {
    std::fprintf(stderr, "zt: not enough memory\n");
    return ZT_EXIT_SOME_FAILED;
  }
  applyZtSettings();
  linkHooks = {portSwitched, fatalReported};
  // Caught from here on, so that a stop during the first contact ends it too.
  hostCatchInterrupt();
  int line = openLine();
  if (line == ZT_EXIT_INTERRUPTED) std::fprintf(stderr, "zt: interrupted\n");
  if (line != ZT_EXIT_OK) return line;
  char startFolder[PATH_BYTES];
  std::strcpy(startFolder, macPath);
  // A start folder whose path macPath holds only in part cannot be found
  // again: entered by its cut path, the partner would stand in another.
  int startKnown = !macPathCut;
  progressSetUp(!ztOptions.quiet && hostIsTerminal(2));
  runZtCommand();
  progressTotal();
  int stopped = ztInterrupted || hostStopRequested();
  if (!stopped && startKnown) restoreMacFolder(startFolder);
  std::fflush(stdout);
  if (stopped) {
    std::fprintf(stderr, "zt: interrupted\n");
    return ZT_EXIT_INTERRUPTED;
  }
  return ztFailures ? ZT_EXIT_SOME_FAILED : ZT_EXIT_OK;
}
