// The names of the command-line program: Macintosh paths as the user writes
// them ("Volume:Folder:File"), and the rules that turn a Macintosh name into
// a host name that stays inside the target directory and back.
#pragma once

constexpr int ZT_MAC_NAME_MAX = 31;  // the longest name a Macintosh file may have
constexpr int ZT_PATH_PARTS = 32;    // folders a Macintosh path may hold
constexpr int ZT_NAME_BYTES = 64;

struct MacPathParts {
  int count;  // parts; 0 is the volume level
  char part[ZT_PATH_PARTS][ZT_NAME_BYTES];
  int endsWithColon;  // written as a folder ("Vol:Folder:")
  int tooLong;        // the split failed on a part or a path too long
};

// Splits "Volume:Folder:Name" (a leading ":" is ignored, a final ":" marks a
// folder). 0 for an empty part ("A::B"), or, with tooLong set, a part
// longer than 63 characters or more than ZT_PATH_PARTS parts.
int splitMacPath(const char* path, MacPathParts* parts);

// The host name of a Macintosh name: "/" becomes ":". 0 (out untouched) for
// a name the host must not take: empty, "." or "..", or holding a control
// character (00h-1Fh, 7Fh).
int hostNameOf(const char* macName, char* out, int size);
// The Macintosh name of a host name: ":" becomes "/". 0 when it is empty,
// longer than ZT_MAC_NAME_MAX or holds a control character.
int macNameOf(const char* hostName, char* out, int size);
// The last part of a host path ("dir/file" gives "file"; trailing "/" ignored).
void hostBaseName(const char* path, char* out, int size);
