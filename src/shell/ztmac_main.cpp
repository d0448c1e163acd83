// ztmac: moves files between this machine and a Macintosh on a serial line.
#include <cstdio>
#include <cstring>

#include "screen/mainscreen.h"
#include "shell/mainloop.h"
#include "shell/startup.h"

namespace {

const char USAGE[] =
    "Usage: ztmac [/E]\n"
    "       ztmac --help | --version\n"
    "\n"
    "ZTMAC moves files between this machine and an Apple Macintosh joined by a\n"
    "serial cable, converts text on the way and translates word-processor\n"
    "documents. It is a full-screen, keyboard-driven program for a terminal of\n"
    "at least 80 x 25 characters: the PC directory on the left, the Macintosh\n"
    "folder on the right. The Macintosh runs its partner program (macpartner\n"
    "stands in for one).\n"
    "  /E   the translators list what they cannot convert in EXCEPT.LST\n"
    "\n"
    "Environment:\n"
    "  ZTMAC_COM1, ZTMAC_COM2  COM1, COM2 (default /dev/ttyS0, /dev/ttyS1)\n"
    "  ZTMAC_DSR=ignore        DSR counts as on (for cables without it)\n"
    "  ZTMAC_LOCK_DIR          folder of the lock files (default /run/lock)\n"
    "  ZTMAC_VERIFY=on         read every copy back and copy again what differs\n"
    "  ZTMAC_DRIVE_A ... _G    host folders of the drives A: to G:\n"
    "                          (C: is / unless ZTMAC_DRIVE_C says otherwise)\n"
    "  PATH                    where CONFIG.ZTM, the modules and ztmac's own\n"
    "                          file are found (then the installation's folders)\n"

    "  TERM, LANG, LC_ALL, LC_CTYPE  the terminal type and the screen's locale\n"
    "\n"
    "More in ztmac(1) and README.md.\n";

// Answers --help and --version on standard output; 1 when it did.
int answeredInformation(int argc, char** argv) {
  // Just a single argument counts: with "--help /E" argc is 3, so neither is answered and the
  // program starts normally.
  if (argc != 2) return 0;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(USAGE, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("ztmac %s\n", PROGRAM_VERSION);
  } else {
    // Other arguments, /E among them, are left to startProgram, which reads argv again.
    return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before startProgram, so help and version need no usable terminal and can go to a
  // pipe. The flush brings out a failed write while the exit status can still report it: 1 instead
  // of 0.
  if (answeredInformation(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
  // Must come first: it fills the panes the loop draws and saves the directory and video state
  // that shutdown puts back. When the terminal is refused it exits from inside, so neither later
  // call runs.
  startProgram(argc, argv);
  mainLoop();
  // Reached once a pass of the loop ends with quitConfirmed set.
  shutdown();
  return 0;
}
