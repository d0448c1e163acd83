// fuzz-links: modules_wp3read modules_wp3write
// Runs wp3read on the data as a WordPerfect document, then wp3write on the
// intermediate file it wrote, both through the whole module frame. Any
// document must convert (exit 0, or 12 past the nesting limit; one of
// WordPerfect 5.0 or later is refused with 16 and no file) into a file
// that begins with the opening codes, and the writer must take that file
// whole: it holds nothing but text and well-formed codes, so the writer ends
// with exit 0 (no syntax error, no dropped byte), or 12 past its own limit
// or for a character in header or note text that is the byte ending it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/wp3read/reader.h"
#include "modules/wp3write/writer.h"
#include "platform/modterm.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

int runModule(int role, int (*convert)(), const char *document) {
  std::string program = "module", doc = document, o1 = "/N", o2 = "/B", o3 = "/PE";
  char *argv[] = {program.data(), doc.data(), o1.data(), o2.data(), o3.data(), nullptr};
  return moduleRun(role == MODULE_TO ? 5 : 4, argv, WP3R_FORMAT_NAME, role, convert);
}

// 1 when every character in the exception list (the function bytes listed
// there leave no text out) stood in header or note text and is that
// function's own byte, which WordPerfect cannot hold there: the box
// characters of D1h and D2h, and Gamma, E2h.
bool onlyClosingCharacters(const std::vector<uint8_t> &list) {
  std::string text(list.begin(), list.end());
  size_t characters = 0, allowed = 0;
  for (size_t at = text.find("==>   <UCS"); at != std::string::npos;
       at = text.find("==>   <UCS", at + 1)) {
    characters++;
    for (const char *shown : {"<UCS9572|>", "<UCS9573|>", "<UCS915|>"})
      allowed += text.compare(at + 6, std::strlen(shown), shown) == 0;
  }
  return characters > 0 && characters == allowed;
}

std::vector<uint8_t> readAll(const char *path) {
  std::vector<uint8_t> bytes;
  FILE *f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string dir = "/tmp/wp3read_fuzz_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  check(chdir(dir.c_str()) == 0);
  modScreenUse(MODSCREEN_NONE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = std::fopen("DOC.WP", "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  std::remove("QVL99INT.TMP");
  int read = runModule(MODULE_FROM, wp3rConvert, "DOC.WP");
  // A document of WordPerfect 5.0 or later (FF "WPC") is refused whole.
  bool later = size >= 4 && std::memcmp(data,
                                        "\xff"
                                        "WPC",
                                        4) == 0;
  check(later ? read == EXIT_LATER_VERSION : read == EXIT_OK || read == EXIT_DROPPED);
  if (later) {
    FILE *none = std::fopen("QVL99INT.TMP", "rb");
    check(none == nullptr);
    return 0;
  }
  std::vector<uint8_t> intermediate = readAll("QVL99INT.TMP");
  check(intermediate.size() >= static_cast<size_t>(openingCodesLength));
  check(std::memcmp(intermediate.data(), openingCodes, openingCodesLength) == 0);

  std::remove("EXCEPT.LST");
  int code = runModule(MODULE_TO, wp3wConvert, "OUT.WP");
  check(code == EXIT_OK ||
        (code == EXIT_DROPPED &&
         (read == EXIT_DROPPED || onlyClosingCharacters(readAll("EXCEPT.LST")))));
  std::remove("QVL99INT.TMP");
  return 0;
}
