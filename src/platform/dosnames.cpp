// DOS name rules: valid 8.3 names, aliases, wild-card matching.
#include "platform/dosnames.h"

#include <cstring>
#include <map>
#include <set>

namespace {

// Characters besides letters and digits that a DOS name may hold.
const char DOS_NAME_PUNCTUATION[] = "!#$%&'()-@^_`{}~";

int isDosNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return 1;
  for (const char* p = DOS_NAME_PUNCTUATION; *p; ++p)
    if (c == static_cast<unsigned char>(*p)) return 1;
  return 0;
}

char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Cleans one part of a name for an alias: blanks and dots dropped, a
// character a DOS name cannot hold becomes "_" (a multi-byte UTF-8 character
// one "_"), letters upper-cased.
std::string cleanPart(const std::string& part) {
  std::string out;
  for (unsigned char c : part) {
    if (c == ' ' || c == '.') continue;
    if ((c & 0xC0) == 0x80) continue;  // UTF-8 continuation byte
    out += isDosNameChar(c) ? upperChar(static_cast<char>(c)) : '_';
  }
  return out;
}

// The 8 + 3 form of a DOS name or pattern: base and extension padded with
// blanks, "*" filling the rest of its field with "?".
std::string fcbForm(const std::string& name) {
  std::string out(11, ' ');
  if (name == "." || name == "..") {
    out.replace(0, name.size(), name);
    return out;
  }
  size_t i = 0;
  int pos = 0;
  for (; i < name.size() && name[i] != '.'; ++i) {
    if (name[i] == '*') {
      while (pos < 8) out[pos++] = '?';
      continue;
    }
    if (pos < 8) out[pos++] = upperChar(name[i]);
  }
  if (i < name.size()) ++i;  // the dot
  pos = 8;
  for (; i < name.size() && name[i] != '.'; ++i) {
    if (name[i] == '*') {
      while (pos < 11) out[pos++] = '?';
      continue;
    }
    if (pos < 11) out[pos++] = upperChar(name[i]);
  }
  return out;
}

std::string aliasOf(const std::string& prefix, int number, const std::string& ext) {
  std::string digits = std::to_string(number);
  size_t keep = 8 - 1 - digits.size();
  std::string alias = prefix.substr(0, keep) + "~" + digits;
  if (!ext.empty()) alias += "." + ext;
  return alias;
}

}  // namespace

std::string dosUpper(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = upperChar(c);
  return out;
}

int dosIsHostPath(const char* path) {
  return std::strchr(path, '/') != nullptr && std::strchr(path, '\\') == nullptr &&
         !(path[0] != '\0' && path[1] == ':');
}

int dosHasWildcards(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

int dosIsShortName(const std::string& host) {
  size_t dot = host.find('.');
  std::string base = host.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : host.substr(dot + 1);
  if (base.empty() || base.size() > 8) return 0;
  if (dot != std::string::npos && (ext.empty() || ext.size() > 3)) return 0;
  for (unsigned char c : base)
    if (!isDosNameChar(c)) return 0;
  for (unsigned char c : ext)
    if (!isDosNameChar(c)) return 0;
  return 1;
}

std::vector<std::string> dosShortNames(const std::vector<std::string>& sortedHost) {
  std::vector<std::string> result(sortedHost.size());
  std::set<std::string> taken;
  for (size_t i = 0; i < sortedHost.size(); ++i) {
    if (!dosIsShortName(sortedHost[i])) continue;
    std::string upper = dosUpper(sortedHost[i]);
    if (taken.insert(upper).second) result[i] = upper;
  }
  std::map<std::string, int> nextNumber;  // by six-character prefix
  for (size_t i = 0; i < sortedHost.size(); ++i) {
    if (!result[i].empty()) continue;
    std::string name = sortedHost[i];
    size_t lead = name.find_first_not_of('.');
    name = lead == std::string::npos ? "" : name.substr(lead);
    size_t dot = name.rfind('.');
    std::string base = cleanPart(name.substr(0, dot));
    std::string ext = dot == std::string::npos ? "" : cleanPart(name.substr(dot + 1)).substr(0, 3);
    if (base.empty()) base.push_back('_');  // not "= \"_\"": GCC 12 -O2 warns falsely (-Wrestrict)
    std::string prefix = base.substr(0, 6);
    int& number = nextNumber[prefix];
    if (number == 0) number = 1;
    std::string alias = aliasOf(prefix, number++, ext);
    while (!taken.insert(alias).second) alias = aliasOf(prefix, number++, ext);
    result[i] = alias;
  }
  return result;
}

int dosNameMatches(const std::string& pattern, const std::string& dosName) {
  std::string p = fcbForm(pattern);
  std::string n = fcbForm(dosName);
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return 0;
  return 1;
}
