// fuzz-links: modules_txtwrite
// Runs txtwrite on the data as an intermediate file through the whole module
// frame; the first byte chooses how unhandled codes are treated (nothing,
// "/PC", "/PE"). Any file ends in an exit code a broken or odd intermediate
// file may give; a text written without "/PC" holds no control byte but
// tab, line ends and form feed (what it cannot hold it leaves out, with 12).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/txtwrite/writer.h"
#include "platform/modterm.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string dir = "/tmp/txtwrite_fuzz_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  check(chdir(dir.c_str()) == 0);
  modScreenUse(MODSCREEN_NONE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static const char *const treatments[] = {"/O", "/PC", "/PE"};
  int treatment = data[0] % 3;
  std::string program = "txtwrite", doc = "OUT.TXT", o1 = treatments[treatment], o2 = "/B";
  std::string o3 = "/N";
  FILE *f = std::fopen("QVL99INT.TMP", "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  std::remove("OUT.TXT");

  char *argv[] = {program.data(), doc.data(), o1.data(), o2.data(), o3.data(), nullptr};
  int code = moduleRun(5, argv, "Plain Text ", MODULE_TO, txtwConvert);
  check(code == EXIT_OK || code == EXIT_DROPPED || code == EXIT_SYNTAX);
  FILE *out = std::fopen("OUT.TXT", "rb");
  check((out != nullptr) == (code == EXIT_OK || code == EXIT_DROPPED));
  if (out != nullptr) {
    int c;
    while ((c = std::fgetc(out)) != EOF)
      check(treatment == 1 || c >= 0x20 || c == '\t' || c == '\r' || c == '\n' || c == '\f');
    std::fclose(out);
  }
  std::remove("QVL99INT.TMP");
  return 0;
}
