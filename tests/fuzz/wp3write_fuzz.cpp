// fuzz-links: modules_wp3write
// Runs wp3write on the data as an intermediate file through the whole module
// frame. The first byte chooses how unhandled codes are treated (nothing,
// "/PC" into the document, "/PE" into the exception list). Any file must end
// in one of the exit codes a broken or odd intermediate file may give.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/wp3write/writer.h"
#include "platform/modterm.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string dir = "/tmp/wp3write_fuzz_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  check(chdir(dir.c_str()) == 0);
  modScreenUse(MODSCREEN_NONE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static const char *const treatments[] = {"/O", "/PC", "/PE"};
  std::string program = "wp3write", doc = "OUT.WP", o1 = treatments[data[0] % 3], o2 = "/B";
  std::string o3 = "/N";
  FILE *f = std::fopen("QVL99INT.TMP", "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  char *argv[] = {program.data(), doc.data(), o1.data(), o2.data(), o3.data(), nullptr};
  int code = moduleRun(5, argv, WP3W_FORMAT_NAME, MODULE_TO, wp3wConvert);
  check(code == EXIT_OK || code == EXIT_DROPPED || code == EXIT_SYNTAX || code == EXIT_READ);
  return 0;
}
