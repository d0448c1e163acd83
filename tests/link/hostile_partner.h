// The partner's engine (partner/) running in this process on a real
// pseudo-terminal, with filters that bend its requests and answers: a
// partner that answers what no real one would, for the tests of the PC
// side against hostile or broken partners.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "partner/options.h"
#include "partner/serve.h"

// The engine's filters (partner/wire.h), declared here alone: the partner's
// headers and the PC's link headers name the protocol's bytes alike.
struct Answer;
extern void (*wireRequestFilter)(uint8_t requestType, uint8_t* data, int* length);
extern void (*wireAnswerFilter)(uint8_t requestType, Answer* answer);

// The partner's engine on a pseudo-terminal of this process, its requests
// and answers passed through the filters (nullptr: left alone), so that it
// answers what no real partner would; zt is pointed at the other end.
class HostilePartner {
 public:
  HostilePartner(const std::string& root, void (*requestFilter)(uint8_t, uint8_t*, int*),
                 void (*answerFilter)(uint8_t, Answer*)) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slavePath = ptsname(master);
    holder = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    termios t;
    tcgetattr(holder, &t);
    cfmakeraw(&t);
    tcsetattr(holder, TCSANOW, &t);
    std::memset(&partnerOptions, 0, sizeof partnerOptions);
    rootCopy = root;
    partnerOptions.root = rootCopy.c_str();
    partnerOptions.baud = 57600;
    wireRequestFilter = requestFilter;
    wireAnswerFilter = answerFilter;
    worker = std::thread([this] { runPartner(master); });
  }
  ~HostilePartner() {
    partnerStop();
    worker.join();
    wireRequestFilter = nullptr;
    wireAnswerFilter = nullptr;
    close(holder);
    close(master);
  }
  std::string slavePath;

 private:
  int master = -1, holder = -1;
  std::string rootCopy;
  std::thread worker;
};
