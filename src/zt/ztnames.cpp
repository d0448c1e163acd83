/*
 * Turns path and name texts of the user into Macintosh Roman names, and Macintosh names into host
 * names that remain a single path component. Both directions convert the character set through
 * ztmacroman and exchange "/" and ":", each being the separator on one side. Failures of
 * splitMacPath and macNameOf leave their reason in the shared ztNameError, which is meaningful
 * only right after a 0, since both set it before they know the outcome.
 */
#include "zt/ztnames.h"

#include <cstring>
#include <string>

#include "zt/ztmacroman.h"

const char* ztNameError = "";

namespace {

int hasControl(const char* s) {
  for (; *s; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (c < 0x20 || c == 0x7F) return 1;
  }
  return 0;
}

// Works on UTF-8 as well, since an ASCII byte never occurs inside a multibyte character.
void swap(char* s, char from, char to) {
  for (; *s; ++s)
    if (*s == from) *s = to;
}

constexpr const char* TOO_LONG = "path or name too long, nothing sent";

// The Macintosh Roman bytes of a UTF-8 name into out; 0 with ztNameError
// (and *tooLong set when the name is one, but does not fit).
int toMacRoman(const char* utf8, char* out, int size, int* tooLong) {
  if (utf8ToMacRoman(utf8, out, size)) return 1;
  // A second conversion into ample room tells the two failures apart: if it succeeds, only the
  // length was at fault.
  std::string probe(4 * std::strlen(utf8) + 1, '\0');
  *tooLong = utf8ToMacRoman(utf8, probe.data(), static_cast<int>(probe.size()));
  ztNameError = *tooLong ? TOO_LONG : "a character of the name has no Macintosh Roman form";
  return 0;
}

}  // namespace

int splitMacPath(const char* path, MacPathParts* parts) {
  parts->count = 0;
  parts->endsWithColon = 0;
  parts->tooLong = 0;
  // Set in advance for the empty-part return below; the other failures overwrite it. An empty path
  // or ":" succeeds with count 0.
  ztNameError = "not a Macintosh path";
  const char* p = path[0] == ':' ? path + 1 : path;
  while (*p) {
    const char* colon = std::strchr(p, ':');
    std::string part(p, colon ? static_cast<size_t>(colon - p) : std::strlen(p));
    if (part.empty()) return 0;
    // Tested before the conversion, which would otherwise write past the last element of part.
    if (parts->count == ZT_PATH_PARTS) {
      parts->tooLong = 1;
      ztNameError = TOO_LONG;
      return 0;
    }
    if (!toMacRoman(part.c_str(), parts->part[parts->count], ZT_NAME_BYTES, &parts->tooLong))
      return 0;
    ++parts->count;
    if (!colon) break;
    p = colon + 1;
    // "Vol:Folder:" ends here with count 2; the loop then stops, so the final colon makes no empty
    // part.
    if (*p == '\0') parts->endsWithColon = 1;
  }
  return 1;
}

int hostNameOf(const char* macName, char* out, int size) {
  if (macName[0] == '\0' || std::strcmp(macName, ".") == 0 || std::strcmp(macName, "..") == 0)
    return 0;
  if (hasControl(macName)) return 0;
  std::string host = macRomanToUtf8(macName);
  if (host.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(out, host.c_str(), host.size() + 1);
  // Done after the conversion, so that "a/b" becomes the one component "a:b" and not a file in a
  // folder.
  swap(out, '/', ':');
  return 1;
}

int macNameOf(const char* hostName, char* out, int size) {
  ztNameError = "name empty or holding a control character";
  if (hostName[0] == '\0' || hasControl(hostName)) return 0;
  // Larger than the limit, so that the length is judged after conversion, a byte per character: 31
  // accented letters pass although they take 62 bytes of UTF-8.
  char mac[ZT_HOST_NAME_BYTES];
  int tooLong = 0;
  if (!toMacRoman(hostName, mac, sizeof mac, &tooLong)) {
    if (tooLong) ztNameError = "name longer than 31 characters";
    return 0;
  }
  if (std::strlen(mac) > static_cast<size_t>(ZT_MAC_NAME_MAX) ||
      std::strlen(mac) >= static_cast<size_t>(size)) {
    ztNameError = "name longer than 31 characters";
    return 0;
  }
  swap(mac, ':', '/');
  std::strcpy(out, mac);
  return 1;
}

void hostBaseName(const char* path, char* out, int size) {
  int end = static_cast<int>(std::strlen(path));
  while (end > 1 && path[end - 1] == '/') --end;
  // For "dir/file/" end is 8 and start becomes 4, giving "file"; "/" alone gives "". A name too
  // long for out is cut to size - 1 bytes.
  int start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  int n = end - start;
  if (n >= size) n = size - 1;
  std::memcpy(out, path + start, n);
  out[n] = '\0';
}

int hasWildCard(const char* name) {
  return std::strchr(name, '*') != nullptr || std::strchr(name, '?') != nullptr;
}
