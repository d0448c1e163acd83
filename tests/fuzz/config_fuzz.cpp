// fuzz-links: translate
// Reading CONFIG.ZTM: the input is the file, in the current directory of a
// temporary drive C:. Checks: every field of every entry is terminated
// within its slot, the count never exceeds what the file can hold (four
// field ends a record), and the table is sorted byte by byte.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dosfs.h"
#include "translate/translators.h"

namespace {

int prepared = 0;

void prepare() {
  char folder[] = "/tmp/config-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
  setenv("ZTMAC_DRIVE_C", folder, 1);
  setenv("PATH", "", 1);
  dosInitDrives();
  prepared = 1;
}

int terminated(const char* field, size_t slot) { return std::memchr(field, '\0', slot) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!prepared) prepare();
  FILE* file = std::fopen(CONFIG_FILE_NAME, "wb");
  if (file == nullptr) abort();
  if (size && std::fwrite(data, 1, size, file) != size) abort();
  std::fclose(file);

  if (!loadTranslatorTable()) abort();  // the file is there: it is read
  size_t fieldEnds = 0;
  for (size_t i = 0; i < size; i++) fieldEnds += data[i] == '\t' || data[i] == '\r';
  if (translatorCount < 0 || static_cast<size_t>(translatorCount) > fieldEnds / 4) abort();
  for (int i = 0; i < translatorCount; i++) {
    const TranslatorEntry* e = &translatorTable[i];
    if (!terminated(e->name, sizeof e->name) || !terminated(e->code, sizeof e->code) ||
        !terminated(e->option, sizeof e->option) ||
        !terminated(e->extension, sizeof e->extension)) {
      abort();
    }
    if (i > 0 && std::strcmp(translatorTable[i - 1].name, e->name) > 0) abort();
  }
  return 0;
}
