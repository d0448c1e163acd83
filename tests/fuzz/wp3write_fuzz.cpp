// fuzz-links: modules_wp3write modules_common
// Runs wp3write on the data as an intermediate file through the whole module
// frame. The first byte chooses how unhandled codes are treated (nothing,
// "/PC" into the document, "/PE" into the exception list). Any file must end
// in one of the exit codes a broken or odd intermediate file may give, and a
// document written must have the shape readers of WordPerfect check before
// they read one (libwpd refuses a document whole otherwise): every function
// of fixed length closed at its length, every other one closed, no 0xFF
// standing alone.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/grouplength.h"
#include "modules/wp3write/writer.h"
#include "platform/modterm.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void checkDocument(const char *path) {
  std::string d;
  FILE *f = std::fopen(path, "rb");
  check(f != nullptr);
  int c;
  while ((c = std::fgetc(f)) != EOF) d += static_cast<char>(c);
  std::fclose(f);
  for (size_t i = 0; i < d.size(); i++) {
    auto b = static_cast<uint8_t>(d[i]);
    if (b < 0xC0) continue;
    check(b != 0xFF);
    int length = wpFunctionLength(b);
    if (length > 0) {
      check(i + length - 1 < d.size() && static_cast<uint8_t>(d[i + length - 1]) == b);
      i += length - 1;
    } else {
      size_t end = d.find(static_cast<char>(b), i + 1);
      check(end != std::string::npos);
      i = end;
    }
  }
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
  if (code == EXIT_OK || code == EXIT_DROPPED) checkDocument("OUT.WP");
  return 0;
}
