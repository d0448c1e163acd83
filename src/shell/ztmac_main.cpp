// ztmac: moves files between this machine and a Macintosh on a serial line.
#include "shell/mainloop.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  startProgram(argc, argv);
  mainLoop();
  shutdown();
  return 0;
}
