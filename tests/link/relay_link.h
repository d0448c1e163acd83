// linkrelay (tests/tools/linkrelay.cpp) between the PC's end and a running
// macpartner, with the faults a line can have: the PC side opens path. The
// process is tied to the test as the partner is (partner_process.h).
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/partner/partner_process.h"

struct LinkRelay {
  PartnerProcess process;
  std::string path;     // the pseudo-terminal of the PC's end
  std::string errPath;  // the relay's standard error: what it did, once stopped

  // Starts it on the partner's pseudo-terminal with the fault options
  // (--pair, --drop, --ber, --seed); its report goes to errFile.
  bool start(const std::string& partnerPty, const std::vector<std::string>& faults,
             const std::string& errFile) {
    process.program = "linkrelay";
    errPath = errFile;
    std::vector<std::string> args = {"--partner", partnerPty};
    args.insert(args.end(), faults.begin(), faults.end());
    if (!process.launch(args, errFile.c_str())) return false;
    path = process.firstLine();
    return !path.empty();
  }
  // Stops it; its report ("linkrelay: pc: ... N pairs ...").
  std::string stop() {
    process.stop();
    std::ifstream in(errPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};
