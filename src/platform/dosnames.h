// DOS name rules of the file services (platform/dosfs.h): which host names
// are valid 8.3 names, the aliases of the others, and DOS wild-card
// matching. Pure functions on strings; nothing here touches the disk.
#pragma once
#include <string>
#include <vector>

// 1 if the host name is a valid 8.3 name: a base of 1 to 8 and an optional
// extension of 1 to 3 characters a DOS name can hold, one dot at most.
int dosIsShortName(const std::string& host);
// The DOS names of the host names of one directory, given in sorted order
// (byte order): valid 8.3 names upper-cased, the first of each
// case-insensitive clash keeping it; every other name an alias ("~" and a
// number among the names sharing the first six base characters, skipping
// numbers whose alias is taken). names[i] gets result[i].
std::vector<std::string> dosShortNames(const std::vector<std::string>& sortedHost);
// 1 if the DOS name matches the DOS pattern ("*" fills the rest of the base
// or extension with "?", "?" matches any character or none), compared in
// the 8 + 3 form as DOS compares them; case is ignored.
int dosNameMatches(const std::string& pattern, const std::string& dosName);
// 1 if the name holds "*" or "?".
int dosHasWildcards(const std::string& name);
// 1 if the path names host folders rather than DOS ones: it holds "/" but
// neither "\" nor a drive ("/home/ann/Letters", "Old Notes/1988"). Its
// names are taken literally and keep their case.
int dosIsHostPath(const char* path);
// The name upper-cased (ASCII letters only).
std::string dosUpper(const std::string& name);
