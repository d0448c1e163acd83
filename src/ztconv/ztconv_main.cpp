// ztconv: the translator modules from the shell, many documents in one
// command, through the formats of CONFIG.ZTM.
#include <cstdio>

#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "translate/translators.h"
#include "ztconv/convert.h"
#include "ztconv/formats.h"
#include "ztconv/ztconvoptions.h"

namespace {

// The format named on the command line, with the module it needs.
const TranslatorEntry* chosenFormat(const char* format, const char* suffix, const char* role) {
  // A format's name wins over a code, as findFormat tries the names of the whole table first.
  const TranslatorEntry* entry = findFormat(format);
  if (entry == nullptr) {
    std::fprintf(stderr, "ztconv: no format \"%s\" in CONFIG.ZTM; it lists:\n", format);
    for (int i = 0; i < translatorCount; i++)
      std::fprintf(stderr, "  %-15s  %s\n", translatorTable[i].name, translatorTable[i].code);
    return nullptr;
  }
  if (!moduleInstalled(entry, suffix)) {
    std::fprintf(stderr, "ztconv: no module QVL%s%s to %s %s\n", entry->code, suffix, role,
                 entry->name);
    return nullptr;
  }
  return entry;
}

}  // namespace

// Options, translator table, formats and output folder are all checked before the first document,
// so a mistake in any of them converts nothing. Help and version come earliest and work without a
// CONFIG.ZTM.
int main(int argc, char** argv) {
  if (!parseZtconvOptions(argc, argv)) return ZTCONV_EXIT_USAGE;
  if (ztconvOptions.help) {
    printZtconvHelp();
    return ZTCONV_EXIT_OK;
  }
  if (ztconvOptions.version) {
    printZtconvVersion();
    return ZTCONV_EXIT_OK;
  }
  dosInitDrives();
  if (!loadTranslatorTable() || translatorCount == 0) {
    std::fprintf(stderr,
                 "ztconv: no CONFIG.ZTM with formats in the current directory or along "
                 "PATH\n");
    return ZTCONV_EXIT_USAGE;
  }
  // Stays nullptr without --from; convertDocument then picks the format of each document by its
  // signature.
  const TranslatorEntry* from = nullptr;
  if (ztconvOptions.from != nullptr &&
      (from = chosenFormat(ztconvOptions.from, "F.EXE", "read")) == nullptr)
    return ZTCONV_EXIT_USAGE;
  const TranslatorEntry* to = chosenFormat(ztconvOptions.to, "T.EXE", "write");
  if (to == nullptr) return ZTCONV_EXIT_USAGE;
  char outputDir[ZTCONV_PATH_BYTES];
  HostFileInfo info;
  if (ztconvOptions.outputDir != nullptr) {
    // The folder must exist already, as it is not made here. It is resolved once and the same path
    // serves all documents.
    if (!hostRealPath(ztconvOptions.outputDir, outputDir, sizeof outputDir) ||
        !hostFileInfo(outputDir, &info) || !info.isDir) {
      std::fprintf(stderr, "ztconv: %s: not a folder\n", ztconvOptions.outputDir);
      return ZTCONV_EXIT_USAGE;
    }
  }
  // From here on Ctrl-C is a request that runStep polls after a module has run.
  hostCatchInterrupt();
  bool progress = hostIsTerminal(2);
  int failures = 0;
  // A failed document is counted and the loop goes on; only an interruption ends it early.
  for (int i = 0; i < ztconvOptions.fileCount && !conversionInterrupted(); i++) {
    const char* document = ztconvOptions.files[i];
    if (progress) std::fprintf(stderr, "[%d/%d] %s\n", i + 1, ztconvOptions.fileCount, document);
    if (!convertDocument(document, from, to, ztconvOptions.outputDir ? outputDir : nullptr,
                         ztconvOptions.force))
      failures++;
  }
  // Comes before the failure count, because the interrupted document was counted as a failure as
  // well.
  if (conversionInterrupted()) return ZTCONV_EXIT_INTERRUPTED;
  return failures > 0 ? ZTCONV_EXIT_SOME_FAILED : ZTCONV_EXIT_OK;
}
