// hostilepartner: macpartner's engine on a pseudo-terminal, bent to break
// the protocol's promises, for the tests of the PC side. It prints the
// pseudo-terminal's path as its first line and serves until SIGTERM.
//
//   hostilepartner --root DIR [--log FILE] [--announce NAME=SIZE]...
//                  [--endless NAME]
//
// --announce: every item record naming NAME carries SIZE as its size.
// --endless: reads of NAME answer full blocks of "e" for ever.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "partner/options.h"
#include "partner/requests.h"
#include "partner/serve.h"
#include "partner/wire.h"

namespace {

const int RECORD = 19;
std::map<std::string, uint32_t> announced;
std::string endlessName;
std::string selected;  // the name of the last select
int selectSub = -1;

void seeRequest(uint8_t request, uint8_t* data, int* length) {
  if (request != 0x00 || *length < 1) return;
  selectSub = data[0];
  if (data[0] == 0 && *length >= RECORD)
    selected.assign(reinterpret_cast<char*>(data + RECORD), static_cast<size_t>(*length - RECORD));
}

void bendAnswer(uint8_t request, Answer* a) {
  if (request == 0x00 && a->length > RECORD) {
    std::string name(reinterpret_cast<char*>(a->data + RECORD),
                     static_cast<size_t>(a->length - RECORD));
    auto it = announced.find(name);
    if (it == announced.end()) return;
    for (int i = 0; i < 4; ++i) a->data[2 + i] = static_cast<uint8_t>(it->second >> (24 - 8 * i));
  }
  if (request == 0x03 && !endlessName.empty() && selected == endlessName) {
    a->type = 0x03;
    std::memset(a->data, 'e', 512);
    a->length = 512;
  }
}

void onSignal(int) { partnerStop(); }

int usage() {
  std::fprintf(stderr,
               "usage: hostilepartner --root DIR [--log FILE] [--announce NAME=SIZE]... "
               "[--endless NAME]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i], value = argv[i + 1];
    if (option == "--root") {
      partnerOptions.root = argv[i + 1];
    } else if (option == "--log") {
      partnerOptions.logPath = argv[i + 1];
    } else if (option == "--announce" && value.find('=') != std::string::npos) {
      size_t eq = value.rfind('=');
      announced[value.substr(0, eq)] = static_cast<uint32_t>(std::stoul(value.substr(eq + 1)));
    } else if (option == "--endless") {
      endlessName = value;
    } else {
      return usage();
    }
  }
  if (partnerOptions.root == nullptr || argc % 2 == 0) return usage();
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
  // The slave is held open, so that the line stays while the PC side
  // closes and opens it.
  int holder = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t;
  if (holder < 0 || tcgetattr(holder, &t) != 0) return 1;
  cfmakeraw(&t);
  tcsetattr(holder, TCSANOW, &t);
  std::printf("%s\n", ptsname(master));
  std::fflush(stdout);
  signal(SIGTERM, onSignal);
  signal(SIGINT, onSignal);
  wireRequestFilter = seeRequest;
  wireAnswerFilter = bendAnswer;
  int result = runPartner(master);
  return result == SERVE_STOPPED ? 0 : 1;
}
