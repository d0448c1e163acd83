// What the commands of zt share: messages with the names as the user reads
// them, walking the partner to a folder, looking an item up, listing a
// folder, and the host side's directories.
#pragma once
#include <string>
#include <vector>

#include "core/entries.h"
#include "core/state.h"
#include "zt/ztnames.h"

// Files (or items) that failed in this run, and whether Ctrl-C ended it.
extern int ztFailures;
extern int ztInterrupted;

// resultCode of a lookup that found no item of the name, beyond the codes
// of errorMessages: "No such file".
constexpr int16_t ZT_NO_SUCH_FILE = ERROR_MESSAGE_COUNT;

// A name as it may reach a terminal: control characters (which a partner
// could send to move the cursor or retitle the window) written as \xNN.
std::string shown(const std::string& text);
// A Macintosh name or path (Macintosh Roman) as the user reads it: UTF-8.
std::string macText(const char* mac);
// The partner's current folder as the user reads it ("Vol:Folder:").
std::string macHere();

// One failure of the run: "zt: WHAT: REASON" on stderr.
void report(const std::string& what, const char* reason);
// A remark that is no failure (unless --quiet).
void note(const std::string& what, const char* text);
// After a failed request: Ctrl-C ends the run, anything else is one failure
// with the text of resultCode.
void reportResult(const std::string& what);
// 1 once the run is to stop (Ctrl-C, SIGTERM).
int stopNow();

// The partner's current folder becomes the folder of the first count parts;
// nothing is sent when it is there already. 1; 0 reported.
int enterParts(const MacPathParts& parts, int count, const std::string& what);
// Selects name in the current folder: 1 with its entry when it exists;
// 0 with resultCode (ERR_NO_SUCH_FILE when there is no such item).
int lookUp(const char* name, int volumeLevel, MacEntry* entry);
// Every entry of the current folder, gathered before anything else is
// asked. 0 with resultCode set when a request failed, the listing went past
// LISTING_ENTRY_LIMIT (listingCutOff) or a stop was asked for.
int listHere(std::vector<MacEntry>* out);
// The entries of the current folder that match a wild-card pattern (the
// Wildcopy rules of the Macintosh pane), folders included.
int listMatching(const char* pattern, std::vector<MacEntry>* out);
// The name of an entry without the ":" of a folder or volume.
std::string bareName(const MacEntry& e);
int isFolder(const MacEntry& e);

// "dir" as a path the DOS services take literally (it must hold a "/").
std::string literalPath(const char* path);
// 1 when the path names a directory (or a link to one) on the host.
int isHostDir(const std::string& dir);
// Makes the host directory for a folder (an existing one is used; a
// symbolic link or a file is not). 1; 0 reported.
int hostFolder(const std::string& path, const std::string& what);
// -n and -i for an existing target: 1 to replace it, 0 to leave it (noted).
int mayReplace(const std::string& what);
