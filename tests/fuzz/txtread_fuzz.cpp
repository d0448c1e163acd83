// fuzz-links: modules_txtread modules_txtwrite modules_wp3write
// Runs txtread on the data as a text file, then txtwrite and wp3write on the
// intermediate file it wrote, all through the whole module frame. Any text
// must convert (exit 0, or 12 when it held control bytes) into a file that
// both writers take whole: only text and well-formed codes, so neither ends
// with a syntax error or drops a byte (wp3write but a character its
// extended characters lack). Text without control bytes, line ends
// in CR LF and Ctrl-Z must come back from txtwrite byte for byte: code page
// 437 as it was; UTF-8 (a byte-order mark, or valid UTF-8 with a character
// above 7Fh) from txtwrite "/U8" without the mark and with LF line ends.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/utf8.h"
#include "modules/common/wpcharset.h"
#include "modules/txtread/reader.h"
#include "modules/txtwrite/writer.h"
#include "modules/wp3write/writer.h"
#include "platform/modterm.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<char *> arguments(std::string *words, int count) {
  std::vector<char *> argv;
  for (int i = 0; i < count; i++) argv.push_back(words[i].data());
  argv.push_back(nullptr);
  return argv;
}

int runTo(int (*convert)(), const char *document, const char *option = "/N") {
  std::string words[] = {"module", document, "/N", "/B", option};
  std::vector<char *> argv = arguments(words, 5);
  return moduleRun(5, argv.data(), TXTW_FORMAT_NAME, MODULE_TO, convert);
}

// How txtread takes the text: UTF-8 when it begins with the byte-order mark,
// or is valid UTF-8 with a character above 7Fh.
bool isUtf8(const uint8_t *data, size_t size, bool *bom) {
  *bom = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  Utf8Check check;
  utf8CheckStart(&check);
  utf8CheckBlock(&check, data, static_cast<long>(size));
  return *bom || (utf8CheckEnd(&check) && check.wide);
}

// UTF-8 that comes back whole: valid, without the control characters 80h-9Fh.
bool cleanUtf8(const uint8_t *data, size_t size) {
  for (size_t i = 0; i < size;) {
    uint32_t value;
    size_t left = size - i;
    int n = utf8Decode(data + i, left < 4 ? static_cast<int>(left) : 4, &value);
    if (n == 0 || (value >= 0x80 && value <= 0x9F)) return false;
    i += static_cast<size_t>(n);
  }
  return true;
}

// 1 when the UTF-8 text holds a character WordPerfect's extended set lacks.
bool lacksCharacter(const uint8_t *data, size_t size) {
  for (size_t i = 0; i < size;) {
    uint32_t value;
    size_t left = size - i;
    int n = utf8Decode(data + i, left < 4 ? static_cast<int>(left) : 4, &value);
    uint8_t c;
    if (n == 0) return true;
    if (value >= 0x80 && !wpExtendedFromUnicode(value, &c)) return true;
    i += static_cast<size_t>(n);
  }
  return false;
}

// The text with each CR LF as LF alone.
std::string lineFeeds(const uint8_t *data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; i++)
    if (!(data[i] == '\r' && i + 1 < size && data[i + 1] == '\n'))
      out.push_back(static_cast<char>(data[i]));
  return out;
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

void copyFile(const char *from, const char *to) {
  std::string bytes = readAll(from);
  FILE *f = std::fopen(to, "wb");
  check(f != nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Text that txtwrite gives back unchanged: no control byte but tab, form
// feed and CR LF pairs.
bool plain(const uint8_t *data, size_t size) {
  for (size_t i = 0; i < size; i++) {
    uint8_t c = data[i];
    if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
      i++;
    else if (c < 0x20 && c != '\t' && c != 0x0C)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string dir = "/tmp/txtread_fuzz_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  check(chdir(dir.c_str()) == 0);
  modScreenUse(MODSCREEN_NONE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = std::fopen("IN.TXT", "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  std::string words[] = {"txtread", "IN.TXT", "/N", "/B"};
  std::vector<char *> argv = arguments(words, 4);
  int code = txtrRun(4, argv.data());
  check(code == EXIT_OK || code == EXIT_DROPPED);
  bool bom;
  bool utf8 = isUtf8(data, size, &bom);
  const uint8_t *text = bom ? data + 3 : data;
  size_t length = bom ? size - 3 : size;
  bool whole = plain(text, length) && (!utf8 || cleanUtf8(text, length));
  if (whole) check(code == EXIT_OK);
  copyFile("QVL99INT.TMP", "KEEP.TMP");

  if (utf8) {
    check(runTo(txtwConvert, "OUT.TXT", "/U8") == EXIT_OK);
    if (whole) check(readAll("OUT.TXT") == lineFeeds(text, length));
  } else {
    check(runTo(txtwConvert, "OUT.TXT") == EXIT_OK);
    if (whole) check(readAll("OUT.TXT") == std::string(reinterpret_cast<const char *>(data), size));
  }
  copyFile("KEEP.TMP", "QVL99INT.TMP");
  // wp3write holds every character of code page 437; a UTF-8 character
  // that WordPerfect's extended set lacks is left out with the warning.
  int written = runTo(wp3wConvert, "OUT.WP");
  check(written == EXIT_OK || (written == EXIT_DROPPED && utf8 && lacksCharacter(text, length)));
  return 0;
}
