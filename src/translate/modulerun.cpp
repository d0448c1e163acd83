/*
 * Starts one translator module as a child program and turns its ending into a result code.
 * runTranslatorModule builds and finds the file name, then passes the arguments through one
 * blank-separated tail. Its raw status goes to moduleResultOf, whose value can index
 * moduleResultTexts directly.
 */
#include "translate/modulerun.h"

#include <cstdio>
#include <cstring>

#include "core/fileservices.h"
#include "platform/dosfs.h"
#include "platform/process.h"

const char* const moduleResultTexts[MODULE_RESULT_COUNT] = {
    "",
    "Error opening file",
    "Error during read",
    "Error opening conversion file",
    "Error during write",
    "Invalid Data Conversion",
    "Error opening exception file",
    "Error writing exception file",
    "Error obtaining memory",
    "Error invalid document",
    "Error outof space on output",
    "Conversion document too large for target",
    "Warning - Possible error in conversion",
    "Dos error",
    "Can't find translator",
    "",
    "Error WordPerfect 5 or later: use \"wordperfect all\" (WPD)",
};
static_assert(sizeof moduleResultTexts / sizeof moduleResultTexts[0] == MODULE_RESULT_COUNT);

namespace {

constexpr int MODULE_NAME_BYTES = 128;
constexpr int MAX_MODULE_ARGS = 8;
constexpr int HOST_PATH_BYTES = 4096;

}  // namespace

int16_t moduleResultOf(int status) {
  if (status < 0) return MODULE_RESULT_NOT_FOUND;
  // A status of 17 or 200 becomes 13, so the result stays within 0 to 16 and is a valid index for
  // the texts.
  if (status >= MODULE_RESULT_COUNT) return MODULE_RESULT_DOS_ERROR;
  return static_cast<int16_t>(status);
}

int runTranslatorModule(const TranslatorEntry& entry, const char* suffix, const char* const* args) {
  char moduleName[MODULE_NAME_BYTES];
  std::snprintf(moduleName, sizeof moduleName, "QVL%s%s", entry.code, suffix);
  char found[MODULE_NAME_BYTES];
  static char host[HOST_PATH_BYTES];
  if (!findOnPath(moduleName, found, sizeof found) || !dosHostPath(found, host, sizeof host))
    return -1;
  char tail[COMMAND_TAIL_LIMIT + 2] = "";
  size_t length = 0;
  for (int i = 0; args[i] != nullptr; ++i) {
    // Counts the blank before each argument but the first, and is checked before anything is
    // appended, so tail cannot overflow. MEMO.DOC, /B and an empty option give 8 + 3 + 1 = 12;
    // strtok drops the trailing blank.
    length += std::strlen(args[i]) + (i > 0);
    if (length > COMMAND_TAIL_LIMIT) return -1;
    if (i > 0) std::strcat(tail, " ");
    std::strcat(tail, args[i]);
  }
  const char* argv[MAX_MODULE_ARGS * 4 + 1];
  int count = 0;
  for (char* word = std::strtok(tail, " "); word != nullptr && count < MAX_MODULE_ARGS * 4;
       word = std::strtok(nullptr, " ")) {
    argv[count++] = word;
  }
  argv[count] = nullptr;
  return spawnProgram(host, argv);
}
