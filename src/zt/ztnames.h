// The names of the command-line program: Macintosh paths as the user writes
// them ("Volume:Folder:File", in UTF-8), and the rules that turn a Macintosh
// name (Macintosh Roman bytes, as on the line) into a host name (UTF-8) that
// stays inside the target directory, and back.
#pragma once

constexpr int ZT_MAC_NAME_MAX = 31;  // the longest name a Macintosh file may have
constexpr int ZT_PATH_PARTS = 32;    // folders a Macintosh path may hold
constexpr int ZT_NAME_BYTES = 64;
constexpr int ZT_HOST_NAME_BYTES = 3 * ZT_NAME_BYTES;  // a name's UTF-8 spelling

struct MacPathParts {
  int count;                                // parts; 0 is the volume level
  char part[ZT_PATH_PARTS][ZT_NAME_BYTES];  // Macintosh Roman
  int endsWithColon;                        // written as a folder ("Vol:Folder:")
  int tooLong;                              // the split failed on a part or a path too long
};

// Why the last splitMacPath or macNameOf failed, for the message.
extern const char* ztNameError;

// Splits "Volume:Folder:Name" (UTF-8; a leading ":" is ignored, a final ":"
// marks a folder) into Macintosh Roman parts. 0 with ztNameError for an
// empty part ("A::B"), a character Macintosh Roman lacks, or (with tooLong
// set) a part longer than 63 characters or more than ZT_PATH_PARTS parts.
int splitMacPath(const char* path, MacPathParts* parts);

// The host name (UTF-8) of a Macintosh name: "/" becomes ":". 0 (out
// untouched) for a name the host must not take: empty, "." or "..", or
// holding a control character (00h-1Fh, 7Fh).
int hostNameOf(const char* macName, char* out, int size);
// The Macintosh name of a host name: ":" becomes "/". 0 with ztNameError
// when it is empty, not UTF-8, holds a character that Macintosh Roman lacks
// or a control character, or is longer than ZT_MAC_NAME_MAX characters.
int macNameOf(const char* hostName, char* out, int size);
// The last part of a host path ("dir/file" gives "file"; trailing "/" ignored).
void hostBaseName(const char* path, char* out, int size);
// 1 when the Macintosh name holds a wild card ("*" or "?").
int hasWildCard(const char* name);
