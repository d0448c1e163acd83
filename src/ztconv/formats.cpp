#include "ztconv/formats.h"

#include <cstdio>

#include "core/fileservices.h"

namespace {

constexpr int FUNCTION_REACH = 64;  // bytes within which a function byte comes again

int sameText(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; a++, b++) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
    if (x != y) return 0;
  }
  return *a == *b;
}

// UTF-8 as txtread takes it: valid, with a character above 7Fh. Checked on
// the start only, so a sequence cut off by its end is no fault.
bool utf8Start(const uint8_t* bytes, int count) {
  bool wide = false;
  for (int i = 0; i < count;) {
    uint8_t c = bytes[i];
    int length = c < 0x80                ? 1
                 : c >= 0xC2 && c < 0xE0 ? 2
                 : c >= 0xE0 && c < 0xF0 ? 3
                 : c >= 0xF0 && c < 0xF5 ? 4
                                         : 0;
    if (length == 0) return false;
    for (int k = 1; k < length; k++)
      if (i + k < count && (bytes[i + k] & 0xC0) != 0x80) return false;
    wide = wide || length > 1;
    i += length;
  }
  return wide;
}

bool parameterByte(uint8_t c) {
  return c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0C && c != 0x0D;
}

// A WordPerfect function: its byte again within reach, a parameter byte between.
bool holdsFunction(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; i++) {
    uint8_t b = bytes[i];
    if (b < 0xC0 || b == 0xFF) continue;
    bool parameters = false;
    for (int j = i + 1; j < count && j <= i + FUNCTION_REACH; j++) {
      if (bytes[j] == b) {
        if (parameters) return true;
        break;
      }
      parameters = parameters || parameterByte(bytes[j]);
    }
  }
  return false;
}

}  // namespace

const TranslatorEntry* findFormat(const char* format) {
  for (int i = 0; i < translatorCount; i++)
    if (sameText(translatorTable[i].name, format)) return &translatorTable[i];
  return findCode(format);
}

const TranslatorEntry* findCode(const char* code) {
  for (int i = 0; i < translatorCount; i++)
    if (sameText(translatorTable[i].code, code)) return &translatorTable[i];
  return nullptr;
}

int moduleInstalled(const TranslatorEntry* entry, const char* suffix) {
  char name[32], found[128];
  std::snprintf(name, sizeof name, "QVL%s%s", entry->code, suffix);
  return findOnPath(name, found, sizeof found);
}

const char* signatureCode(const uint8_t* bytes, int count) {
  if (count >= 4 && bytes[0] == 0xFF && bytes[1] == 'W' && bytes[2] == 'P' && bytes[3] == 'C')
    return WORDPERFECT_ALL_CODE;
  if (!utf8Start(bytes, count) && holdsFunction(bytes, count)) return WORDPERFECT_3_CODE;
  return TEXT_CODE;
}
