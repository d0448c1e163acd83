#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>

#include "copy/copyscreen.h"
#include "core/fileservices.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/log.h"
#include "link/fatal.h"
#include "link/serial.h"
#include "platform/dosfs.h"
#include "platform/terminal.h"
#include "platform/timing.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "screen/commandbar.h"
#include "screen/criticalerror.h"
#include "screen/mainscreen.h"
#include "screen/textscreen.h"
#include "shell/linknotices.h"
#include "shell/mainloop.h"
#include "translate/translators.h"

namespace {

// The terminal in place of the display adapter: refused when it cannot show
// the 80 x 25 screen, before anything is written to it.
void takeTerminal() {
  if (!terminalOpen()) {
    std::fprintf(stderr, "ztmac: %s\n", terminalOpenError());
    std::exit(FATAL_EXIT_CODE);
  }
  videoOpenShared();
}

// "C:\PATH" of the current drive and directory; 0 (and "") when DOS cannot
// tell.
int readCurrentDirectory(char* text, int size) {
  text[0] = 0;
  int drive = dosCurrentDrive();
  if (size < 4 || !dosGetCurrentDir(0, text + 3, size - 3)) {
    text[0] = 0;
    return 0;
  }
  text[0] = static_cast<char>('A' + drive);
  text[1] = ':';
  text[2] = '\\';
  return 1;
}

}  // namespace

int exceptionSwitchGiven(int argc, const char* const* argv) {
  if (argc != 2) return 0;
  const char* arg = argv[1];
  return arg[0] == '/' && (arg[1] == 'E' || arg[1] == 'e') && arg[2] == 0;
}

// The terminal's modes, kept by terminalOpen and given back by
// terminalClose, hold the break key's setting: there is no separate
// Ctrl-Break state to keep. The DOS services here are always of a version
// above 2.00, so that check cannot fail.
void startProgram(int argc, const char* const* argv) {
  setScreenLinkHooks();
  loadUserSettings();
  takeTerminal();
  serialPort.portIndex = settings.commPort;
  saveVideoState(&startupVideoState);
  saveStartupMask();
  snowFree = settings.removeSnow;
  if (!readCurrentDirectory(startDirectory, PATH_BYTES)) beep();
  detectVideo();
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
  if (uartPortCount() == 0) fatalExit(FATAL_NO_SERIAL_PORT);
  if (!allocateBuffers()) fatalExit(FATAL_NO_MEMORY);
  installCriticalHandler();
  criticalHandlerInstalled = 1;
  loadTranslatorTable();
  setTeletypeCopyHooks();
  exceptionListRequested = static_cast<uint16_t>(exceptionSwitchGiven(argc, argv));
  queryPcFreeSpace(0);
  commandLetter = 'H';
  drawMainFrame();
  activePane = previousPane = PC_PANE;
  groupMode = 0;
  paneSavedBar[0] = paneSavedBar[1] = 0;
  barIndex = previousBarIndex = 0;
  char here[1] = "";
  logPcDirectory(here);
  logMacFolder("");
  hideCursor();
}

void shutdown() {
  clearScreen();
  if (startDirectory[0] != 0) {
    dosSelectDrive(startDirectory[0] - 'A');
    dosChangeDir(startDirectory);
  }
  openPortPolled(RESET_RATE_INDEX, LINE_8N1);
  restoreVideoState(&startupVideoState);
  removeCriticalHandler();
  criticalHandlerInstalled = 0;
  restoreStartupMask();
  setCursor(0, 0);
  terminalClose();
}
