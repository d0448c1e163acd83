#include "zt/ztnames.h"

#include <cstring>

namespace {

int hasControl(const char* s) {
  for (; *s; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (c < 0x20 || c == 0x7F) return 1;
  }
  return 0;
}

// Copies s with one character swapped for another; 0 when it does not fit.
int copySwapped(const char* s, char from, char to, char* out, int size) {
  int n = static_cast<int>(std::strlen(s));
  if (n >= size) return 0;
  for (int i = 0; i < n; ++i) out[i] = s[i] == from ? to : s[i];
  out[n] = '\0';
  return 1;
}

}  // namespace

int splitMacPath(const char* path, MacPathParts* parts) {
  parts->count = 0;
  parts->endsWithColon = 0;
  parts->tooLong = 0;
  const char* p = path[0] == ':' ? path + 1 : path;
  while (*p) {
    const char* colon = std::strchr(p, ':');
    int n = colon ? static_cast<int>(colon - p) : static_cast<int>(std::strlen(p));
    if (n == 0) return 0;
    if (n >= ZT_NAME_BYTES || parts->count == ZT_PATH_PARTS) {
      parts->tooLong = 1;
      return 0;
    }
    std::memcpy(parts->part[parts->count], p, n);
    parts->part[parts->count++][n] = '\0';
    if (!colon) break;
    p = colon + 1;
    if (*p == '\0') parts->endsWithColon = 1;
  }
  return 1;
}

int hostNameOf(const char* macName, char* out, int size) {
  if (macName[0] == '\0' || std::strcmp(macName, ".") == 0 || std::strcmp(macName, "..") == 0)
    return 0;
  if (hasControl(macName)) return 0;
  return copySwapped(macName, '/', ':', out, size);
}

int macNameOf(const char* hostName, char* out, int size) {
  int n = static_cast<int>(std::strlen(hostName));
  if (n == 0 || n > ZT_MAC_NAME_MAX || hasControl(hostName)) return 0;
  return copySwapped(hostName, ':', '/', out, size);
}

void hostBaseName(const char* path, char* out, int size) {
  int end = static_cast<int>(std::strlen(path));
  while (end > 1 && path[end - 1] == '/') --end;
  int start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  int n = end - start;
  if (n >= size) n = size - 1;
  std::memcpy(out, path + start, n);
  out[n] = '\0';
}
