// Macintosh names and host names.
//
// A Macintosh name is a string of Macintosh Roman bytes; the host name of the
// same item is its UTF-8 spelling (precomposed), with every "/" of the
// Macintosh name written as ":" and the reverse, since "/" separates host
// path components and ":" Macintosh ones. Host names that begin with "." are
// never shown (AppleDouble sidecars "._name", ".DS_Store", dot files), and a
// Macintosh name that would map to one can be neither found nor created
// (a hidden file of the PC's own, below, aside), so "." and ".." cannot
// name anything. Names compare as HFS compares them:
// letters without regard to case, accents significant.
#ifndef PARTNER_NAMES_H
#define PARTNER_NAMES_H

#include <cstdint>

// Longest name a new file, folder or rename may have, as on HFS.
const int MAC_NAME_MAX = 31;
// Longest name the partner handles at all (host names can be longer than HFS
// allows; such files are shown and can be read, but not created).
const int MAC_NAME_LIMIT = 255;
// Capacity of a host name buffer: 255 Macintosh characters take at most
// 3 UTF-8 bytes each.
const int HOST_NAME_CAP = 3 * MAC_NAME_LIMIT + 1;

// Unicode code points of the Macintosh Roman characters 80h-FFh.
extern const uint16_t macRomanUnicode[128];

// Converts a host name to its Macintosh name. Returns the length, or -1 when
// the name is not valid UTF-8, holds a character outside Macintosh Roman (or
// NUL), or is longer than cap. Decomposed accents (as macOS writes them) are
// composed.
int macNameFromHost(const char* host, uint8_t* mac, int cap);

// Converts a Macintosh name to its host name (NUL-terminated). Returns the
// byte length, or -1 for an empty name, a NUL or ":" inside it, or a result
// longer than cap - 1.
int hostNameFromMac(const uint8_t* mac, int length, char* host, int cap);

// HFS order of two Macintosh names: negative, zero or positive; letters
// compare without regard to case.
int compareMacNames(const uint8_t* a, int aLength, const uint8_t* b, int bLength);

// 1 when a name may be given to a new file or folder or by a rename:
// 1 to 31 characters, no ":" and no NUL, not beginning with ".".
int validNewMacName(const uint8_t* name, int length);

// How the hidden temporary files of writes begin: the prefix, then the
// writing partner's PID, "-" and a counter (".ztmac-partner-4711-3").
const char PARTNER_TEMP_PREFIX[] = ".ztmac-partner-";

// 1 for the name of a hidden file the PC may keep (the temporary file of a
// copy that replaces a file): 2 to 31 characters beginning with ".", no
// ":" or NUL, and none of ".", "..", a sidecar "._name", ".DS_Store" or a
// partner temporary (PARTNER_TEMP_PREFIX). Such a file is never listed, but can
// be created, found by its exact name, renamed and deleted.
int hiddenFileMacName(const uint8_t* name, int length);
// The same test on a host name (NUL-terminated).
int hiddenFileHostName(const char* hostName);

// Appends the UTF-8 spelling of a Macintosh name (for the log) to out,
// NUL-terminated, cutting it to fit cap. Returns the new length.
int macNameToUtf8(const uint8_t* mac, int length, char* out, int cap);

#endif
