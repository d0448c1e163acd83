// fuzz-links: modules_rtfwrite
// Runs rtfwrite on the data as an intermediate file through the whole module
// frame; the first byte chooses how unhandled codes are treated (nothing,
// "/PC", "/PE"). Any file ends in an exit code a broken or odd intermediate
// file may give; a document written is one RTF group, its braces balanced,
// every number of a control word within RTF's 32 bits.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/rtfwrite/writer.h"
#include "platform/modterm.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::string readAll(const char *path) {
  std::string bytes;
  FILE *f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes += static_cast<char>(c);
  std::fclose(f);
  return bytes;
}

// Braces balanced outside escapes, the document one group, and every
// control word's number (digits after its letters) within 32 bits.
void checkRtf(const std::string &rtf) {
  check(rtf.rfind("{\\rtf1", 0) == 0);
  long depth = 0;
  for (size_t i = 0; i < rtf.size(); i++) {
    char c = rtf[i];
    if (c == '\\' && i + 1 < rtf.size()) {
      size_t j = i + 1;
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) j++;
      if (j == i + 1) {
        i++;  // an escaped character
        continue;
      }
      size_t k = j + (j < rtf.size() && rtf[j] == '-');
      size_t digits = k;
      while (digits < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[digits]))) digits++;
      if (digits > k) {
        check(digits - k <= 10);
        long long value = std::stoll(rtf.substr(k, digits - k));
        check(value <= 2147483647LL);
      }
      i = (digits > k ? digits : j) - 1;
      continue;
    }
    if (c == '{') depth++;
    if (c == '}') check(--depth >= 0 && (depth > 0 || i + 3 >= rtf.size()));
  }
  check(depth == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string dir = "/tmp/rtfwrite_fuzz_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  check(chdir(dir.c_str()) == 0);
  modScreenUse(MODSCREEN_NONE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static const char *const treatments[] = {"/O", "/PC", "/PE"};
  std::string program = "rtfwrite", doc = "OUT.RTF", o1 = treatments[data[0] % 3], o2 = "/B";
  std::string o3 = "/N";
  FILE *f = std::fopen("QVL99INT.TMP", "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  std::remove("OUT.RTF");

  char *argv[] = {program.data(), doc.data(), o1.data(), o2.data(), o3.data(), nullptr};
  int code = moduleRun(5, argv, RTFW_FORMAT_NAME, MODULE_TO, rtfwConvert);
  check(code == EXIT_OK || code == EXIT_DROPPED || code == EXIT_SYNTAX);
  if (code == EXIT_OK || code == EXIT_DROPPED) checkRtf(readAll("OUT.RTF"));
  std::remove("QVL99INT.TMP");
  return 0;
}
