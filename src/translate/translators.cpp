#include "translate/translators.h"

#include <cstdlib>
#include <cstring>

#include "core/fileservices.h"
#include "core/settings.h"
#include "platform/dosfs.h"

TranslatorEntry* translatorTable = nullptr;
int16_t translatorCount = 0;

namespace {

constexpr uint8_t FIELD_TAB = 0x09;
constexpr uint8_t FIELD_CR = 0x0D;
constexpr int READ_CHUNK = 512;
constexpr int16_t MAX_COUNT = 32767;

// The open file, read through a small buffer; a read error is its end.
struct ConfigReader {
  int handle;
  uint8_t buffer[READ_CHUNK];
  uint32_t length;
  uint32_t next;
};

// The next byte (0-255), or -1 at the end of the file.
int nextByte(ConfigReader* reader) {
  if (reader->next == reader->length) {
    uint32_t got = 0;
    if (!dosRead(reader->handle, reader->buffer, READ_CHUNK, &got) || got == 0) return -1;
    reader->length = got;
    reader->next = 0;
  }
  return reader->buffer[reader->next++];
}

// Reads one field into slot (size bytes with the NUL); bytes past the slot
// are skipped. 1 when the field was ended by TAB or CR; 0 at the end of the
// file.
int readField(ConfigReader* reader, char* slot, int size) {
  int length = 0;
  for (;;) {
    int byte = nextByte(reader);
    if (byte < 0) return 0;
    if (byte == FIELD_TAB || byte == FIELD_CR) {
      slot[length] = 0;
      if (byte == FIELD_CR) nextByte(reader);
      return 1;
    }
    if (length < size - 1) slot[length++] = static_cast<char>(byte);
  }
}

int readRecord(ConfigReader* reader, TranslatorEntry* entry) {
  return readField(reader, entry->name, sizeof entry->name) &&
         readField(reader, entry->code, sizeof entry->code) &&
         readField(reader, entry->option, sizeof entry->option) &&
         readField(reader, entry->extension, sizeof entry->extension);
}

int compareNames(const void* a, const void* b) {
  return std::strcmp(static_cast<const TranslatorEntry*>(a)->name,
                     static_cast<const TranslatorEntry*>(b)->name);
}

// Records into the table until the file ends or the table cannot grow.
void readRecords(ConfigReader* reader) {
  while (translatorCount < MAX_COUNT && readRecord(reader, &translatorTable[translatorCount])) {
    ++translatorCount;
    void* grown = std::realloc(translatorTable, (translatorCount + 1) * sizeof(TranslatorEntry));
    if (grown == nullptr) return;
    translatorTable = static_cast<TranslatorEntry*>(grown);
  }
}

}  // namespace

int loadTranslatorTable() {
  translatorCount = 0;
  char path[CONFIG_PATH_BYTES];
  if (!findOnPath(CONFIG_FILE_NAME, path, sizeof path)) return 0;
  static ConfigReader reader;
  reader.length = reader.next = 0;
  if (!dosOpen(path, DOS_OPEN_READ, &reader.handle)) return 0;
  std::free(translatorTable);
  translatorTable = static_cast<TranslatorEntry*>(std::malloc(sizeof(TranslatorEntry)));
  if (translatorTable == nullptr) {
    dosClose(reader.handle);
    return 0;
  }
  readRecords(&reader);
  dosClose(reader.handle);
  // strcmp compares as unsigned characters: "Z" before "a".
  if (translatorCount > 1)
    std::qsort(translatorTable, translatorCount, sizeof(TranslatorEntry), compareNames);
  return 1;
}

int translatorsChosen() {
  return translatorCount > 0 && settings.fromTranslator >= 0 &&
         settings.fromTranslator < translatorCount && settings.toTranslator >= 0 &&
         settings.toTranslator < translatorCount;
}
