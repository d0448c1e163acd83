/*
 * Reads the module input whole into one growing buffer, then hands it to wpdParse, which reports
 * the content through the document events. The buffer, its length and its capacity are shared by
 * the helpers here and last for one conversion, as wpdrConvert frees them before and after. A
 * failure travels up as 0.
 */
#include "modules/wpdread/reader.h"

#include <cstring>

#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/input.h"
#include "modules/wpdread/events.h"
#include "modules/wpdread/wpdparse.h"
#include "platform/modmemory.h"

namespace {

constexpr long DOCUMENT_START = 65536;

// The document, read whole: libwpd seeks about in it.
uint8_t *document = nullptr;
long documentLength = 0;
long documentCapacity = 0;

void freeDocument() {
  modMemoryGive(document);
  document = nullptr;
  documentLength = documentCapacity = 0;
}

int growDocument(long wanted) {
  if (wanted <= documentCapacity) return 1;
  if (wanted > WPDR_MAX_DOCUMENT) return moduleFail(EXIT_MEMORY);
  // Capacity doubles until wanted fits: 70000 bytes against 65536 give 131072. Above half of
  // WPDR_MAX_DOCUMENT it jumps to that limit, since another doubling could overflow a 32-bit long.
  long grown = documentCapacity == 0 ? DOCUMENT_START : documentCapacity;
  while (grown < wanted) grown = grown > WPDR_MAX_DOCUMENT / 2 ? WPDR_MAX_DOCUMENT : grown * 2;
  auto *bigger = static_cast<uint8_t *>(modMemoryTake(grown));
  if (bigger == nullptr) return moduleFail(EXIT_MEMORY);
  if (documentLength > 0) std::memcpy(bigger, document, static_cast<size_t>(documentLength));
  modMemoryGive(document);
  document = bigger;
  documentCapacity = grown;
  return 1;
}

// Reads the whole input into document, a buffer at a time (the progress
// display follows the reading).
int readDocument() {
  for (;;) {
    long run = static_cast<long>(inputLimit - inputNext);
    if (run > 0) {
      if (!growDocument(documentLength + run)) return 0;
      std::memcpy(document + documentLength, inputNext, static_cast<size_t>(run));
      documentLength += run;
      inputNext = inputLimit;
    }
    uint8_t c;
    // Getting no byte means the end of the input or a failed read; moduleExitCode tells which.
    if (!readInputByte(&c)) return moduleExitCode == 0;
    if (!growDocument(documentLength + 1)) return 0;
    document[documentLength++] = c;
  }
}

}  // namespace

int wpdrConvert() {
  freeDocument();
  int ok = readDocument();
  if (ok) {
    int result = wpdParse(document, documentLength, WPDR_SOURCE_FORMAT);
    // The events are finished before the parse result is looked at, so a failed write keeps its
    // own exit code.
    ok = wpdFinish();
    if (ok && result != WPD_PARSED)
      ok = moduleFail(result == WPD_BROKEN ? EXIT_READ : WPDR_EXIT_NOT_READABLE);
  }
  freeDocument();
  return ok;
}

int wpdrRun(int argc, char **argv) {
  int code = moduleRun(argc, argv, WPDR_FORMAT_NAME, MODULE_FROM, wpdrConvert);
  return code == EXIT_OK && moduleDroppedCharacters ? EXIT_DROPPED : code;
}
