// fuzz-links: modules_wpdread modules_rtfwrite modules_txtwrite
// Runs wpdread on the data as a WordPerfect document, then rtfwrite and
// txtwrite on the intermediate file it wrote, all through the whole module
// frame. Any document ends with a code the module has (converted, the
// warning, refused as unreadable, or cut short), leaves an intermediate file
// only when it converted, and that file begins with DID and holds nothing
// but text and well-formed codes: rtfwrite takes it whole (exit 0), and
// txtwrite too (0, or 12 for characters code page 437 lacks).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/rtfwrite/writer.h"
#include "modules/txtwrite/writer.h"
#include "modules/wpdread/reader.h"
#include "platform/modterm.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

int runTo(int (*convert)(), const char *document) {
  std::string program = "module", doc = document, o1 = "/N", o2 = "/B";
  char *argv[] = {program.data(), doc.data(), o1.data(), o2.data(), nullptr};
  return moduleRun(4, argv, RTFW_FORMAT_NAME, MODULE_TO, convert);
}

std::string readAll(const char *path) {
  std::string bytes;
  FILE *f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<char>(c));
  std::fclose(f);
  return bytes;
}

void writeAll(const char *path, const std::string &bytes) {
  FILE *f = std::fopen(path, "wb");
  check(f != nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string dir = "/tmp/wpdread_fuzz_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  check(chdir(dir.c_str()) == 0);
  modScreenUse(MODSCREEN_NONE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  writeAll("DOC.WP", std::string(reinterpret_cast<const char *>(data), size));
  std::remove("QVL99INT.TMP");
  std::string program = "wpdread", doc = "DOC.WP", o1 = "/N", o2 = "/B";
  char *argv[] = {program.data(), doc.data(), o1.data(), o2.data(), nullptr};
  int code = wpdrRun(4, argv);
  bool converted = code == EXIT_OK || code == EXIT_DROPPED;
  check(converted || code == EXIT_READ || code == WPDR_EXIT_NOT_READABLE);
  std::string intermediate = readAll("QVL99INT.TMP");
  if (!converted) {
    check(intermediate.empty());
    return 0;
  }
  check(intermediate.rfind("\x1b\x1d"
                           "DID13\x1f\x1e",
                           0) == 0);
  check(runTo(rtfwConvert, "OUT.RTF") == EXIT_OK);
  writeAll("QVL99INT.TMP", intermediate);
  int text = runTo(txtwConvert, "OUT.TXT");
  check(text == EXIT_OK || text == EXIT_DROPPED);
  return 0;
}
