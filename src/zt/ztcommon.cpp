/*
 * Shared groundwork for the zt commands: counting and wording failures, walking the partner to a
 * folder, looking items up, listing, and checking host paths before something is written. The
 * functions that only query the partner return 0 and leave the cause in the global resultCode. The
 * caller passes that to reportResult, which either counts a failure or, after a stop request, sets
 * ztInterrupted. This must happen before another request can overwrite the code. enterParts and
 * hostFolder report for themselves, so their callers just return.
 */
#include "zt/ztcommon.h"

#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/patterns.h"
#include "link/requests.h"
#include "link/transfer.h"
#include "platform/hostfiles.h"
#include "zt/ztmacroman.h"
#include "zt/ztoptions.h"

int ztFailures = 0;
int ztInterrupted = 0;

namespace {

// What a Macintosh file that broke its announced length did.
std::string lengthFault() {
  unsigned long long announced = macTransfer.announcedBytes, received = macTransfer.receivedBytes;
  char text[160];
  if (macTransfer.sizeFault == MAC_SIZE_SHORT) {
    std::snprintf(text, sizeof text, "ended after %llu bytes of the %llu announced, not kept",
                  received, announced);
  } else if (macTransfer.sizeFault == MAC_SIZE_LONG) {
    std::snprintf(text, sizeof text, "went on past the %llu bytes announced, cut off, not kept",
                  announced);
  } else {
    std::snprintf(text, sizeof text, "arrived without a MacBinary header, not kept");
  }
  return text;
}

// The reason of a failure with resultCode code. The link's marks of a
// length or listing fault are used up.
std::string reasonOf(int16_t code) {
  // ERR_BLOCK_TRANSFER is shared by several faults, so the listing and size marks are tested
  // before the general table. ZT_NO_SUCH_FILE equals ERROR_MESSAGE_COUNT, one past the table, and
  // must not be used as an index. A code without a text keeps this default.
  std::string reason = "refused by the Macintosh";
  if (code == ZT_NO_SUCH_FILE) {
    reason = "No such file";
  } else if (code == ERR_BLOCK_TRANSFER && listingCutOff) {
    reason = "the listing does not end, cut off after " + std::to_string(LISTING_ENTRY_LIMIT) +
             " entries";
  } else if (code == ERR_BLOCK_TRANSFER && macTransfer.sizeFault != MAC_SIZE_OK) {
    reason = lengthFault();
  } else if (code > 0 && code < ERROR_MESSAGE_COUNT && errorMessages[code][0] != '\0') {
    reason = errorMessages[code];
  }
  // Cleared whichever branch was taken, or a later block transfer error would be explained with
  // this one's cause.
  listingCutOff = 0;
  macTransfer.sizeFault = MAC_SIZE_OK;
  return reason;
}

// A stop asked for (Ctrl-C, SIGTERM) ends a loop over the partner's
// answers as Esc would.
int stoppedHere() {
  if (!stopNow()) return 0;
  resultCode = ERR_COPY_ABORTED;
  return 1;
}

// The path macPath holds when the partner is inside the first count parts.
std::string folderPath(const MacPathParts& parts, int count) {
  std::string path;
  // Parts "Vol" and "Docs" with count 2 give "Vol:Docs:"; count 0 gives the empty path.
  for (int i = 0; i < count; ++i) path += std::string(parts.part[i]) + ":";
  return path;
}

}  // namespace

std::string shown(const std::string& text) {
  std::string out;
  // Unsigned, because bytes of 0x80 and up in UTF-8 text would be negative in a signed char and
  // get escaped as controls. ESC comes out as \x1B.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string macText(const char* mac) { return macRomanToUtf8(mac); }

std::string macHere() { return macText(macPath); }

void report(const std::string& what, const char* reason) {
  std::fprintf(stderr, "zt: %s: %s\n", shown(what).c_str(), reason);
  ++ztFailures;
}

void note(const std::string& what, const char* text) {
  if (!ztOptions.quiet) std::fprintf(stderr, "zt: %s: %s\n", shown(what).c_str(), text);
}

void reportResult(const std::string& what) {
  // Both tests are needed: an aborted copy without a stop request on the host still counts as a
  // failure.
  if (resultCode == ERR_COPY_ABORTED && hostStopRequested()) {
    ztInterrupted = 1;
    return;
  }
  report(what, reasonOf(resultCode).c_str());
}

int stopNow() { return ztInterrupted || hostStopRequested(); }

int enterParts(const MacPathParts& parts, int count, const std::string& what) {
  if (folderPath(parts, count) == macPath) return 1;
  // The parts are walked from the top, starting with the volume. A failure part way does not
  // return the partner to the folder it was in before.
  if (!changeMacFolder(":")) {
    reportResult(what);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    if (!changeMacFolder(parts.part[i])) {
      reportResult(what);
      return 0;
    }
  }
  return 1;
}

int lookUp(const char* name, int volumeLevel, MacEntry* entry) {
  if (!selectMacName(name, 0, 0)) return 0;
  if (!macNameExists()) {
    resultCode = ZT_NO_SUCH_FILE;
    return 0;
  }
  return takeMacEntry(volumeLevel, entry);
}

int listHere(std::vector<MacEntry>* out) {
  out->clear();
  if (!queryCurrentFolder()) return 0;
  // An empty macPath means no volume has been entered, so the entries are taken as volumes.
  int volumeLevel = macPath[0] == '\0';
  MacEntry e;
  // No first entry means either an empty folder or a failed request. Only resultCode tells them
  // apart: RESULT_OK gives success with an empty list.
  if (!firstMacEntry()) return resultCode == RESULT_OK;
  do {
    if (stoppedHere()) return 0;
    // An entry that cannot be taken is left out and the listing goes on.
    if (takeMacEntry(volumeLevel, &e)) out->push_back(e);
  } while (nextMacEntry());
  return resultCode == RESULT_OK;
}

int listMatching(const char* pattern, std::vector<MacEntry>* out) {
  std::vector<MacEntry> all;
  if (!listHere(&all)) return 0;
  char prepared[PATTERN_LENGTH + 1];
  std::snprintf(prepared, sizeof prepared, "%s", pattern);
  prepareMacPattern(prepared);
  out->clear();
  for (const MacEntry& e : all)
    if (matchMacPattern(bareName(e).c_str(), prepared)) out->push_back(e);
  return 1;
}

std::string bareName(const MacEntry& e) {
  std::string n = e.name;
  // Lets a pattern or a host name be formed from "Docs" where the partner lists the folder as
  // "Docs:".
  if (isFolder(e) && !n.empty() && n.back() == ':') n.pop_back();
  return n;
}

int isFolder(const MacEntry& e) { return e.kind == KIND_FOLDER || e.kind == KIND_VOLUME; }

std::string literalPath(const char* path) {
  std::string p = path;
  // "dir" becomes "./dir" and "a/b//" becomes "a/b"; the length test below keeps "/" itself from
  // being emptied.
  if (p.find('/') == std::string::npos) p = "./" + p;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

int isHostDir(const std::string& dir) {
  HostFileInfo info;
  return hostFileInfo(dir.c_str(), &info) && (info.isDir || info.isLink);
}

int hostFolder(const std::string& path, const std::string& what) {
  HostFileInfo info;
  if (hostFileInfo(path.c_str(), &info)) {
    if (info.isDir) return 1;
    report(what, "something that is not a directory is in the way on the host");
    return 0;
  }
  // Checked after the lookup, so a dry run still reports an obstacle. It returns 1 without making
  // the directory so that the walk can continue beneath it.
  if (ztOptions.dryRun) return 1;
  if (hostMakeDir(path.c_str())) return 1;
  report(what, hostErrorText());
  return 0;
}

int mayReplace(const std::string& what) {
  // Takes precedence over interactive: with both set, no question is asked. Leaving a target alone
  // is a note and does not add to ztFailures.
  if (ztOptions.noClobber) {
    note(what, "exists, not replaced");
    return 0;
  }
  if (!ztOptions.interactive) return 1;
  std::string question = "zt: replace " + shown(what) + "? (y/n) ";
  if (hostAskTerminal(question.c_str())) return 1;
  note(what, "not replaced");
  return 0;
}
