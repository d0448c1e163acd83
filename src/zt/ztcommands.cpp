#include "zt/ztcommands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "copy/copyone.h"
#include "copy/verify.h"
#include "core/entries.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "link/requests.h"
#include "link/transfer.h"
#include "platform/hostfiles.h"
#include "screen/prompts.h"
#include "zt/ztnames.h"
#include "zt/ztoptions.h"
#include "zt/ztprogress.h"

int ztFailures = 0;
int ztInterrupted = 0;

namespace {

constexpr int MACBINARY_HEAD = 128;
constexpr char BIN_SUFFIX[] = ".bin";
// A resultCode of zt's own, beyond errorMessages: the item is not there.
constexpr int16_t ZT_NO_SUCH_ITEM = ERROR_MESSAGE_COUNT;

// The Macintosh path of the current folder, for messages ("Vol:Folder:").
std::string macHere() { return std::string(macPath); }

// What a Macintosh file that broke its announced length did.
std::string lengthFault() {
  unsigned long long announced = macAnnouncedBytes, received = macReceivedBytes;
  char text[160];
  if (macSizeFault == MAC_SIZE_SHORT) {
    std::snprintf(text, sizeof text, "ended after %llu bytes of the %llu announced, not kept",
                  received, announced);
  } else if (macSizeFault == MAC_SIZE_LONG) {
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
  std::string reason = "refused by the Macintosh";
  if (code == ZT_NO_SUCH_ITEM) {
    reason = "No such file";
  } else if (code == ERR_BLOCK_TRANSFER && listingCutOff) {
    reason = "the listing does not end, cut off after " + std::to_string(LISTING_ENTRY_LIMIT) +
             " entries";
  } else if (code == ERR_BLOCK_TRANSFER && macSizeFault != MAC_SIZE_OK) {
    reason = lengthFault();
  } else if (code > 0 && code < ERROR_MESSAGE_COUNT && errorMessages[code][0] != '\0') {
    reason = errorMessages[code];
  }
  listingCutOff = 0;
  macSizeFault = MAC_SIZE_OK;
  return reason;
}

// A name as it may reach a terminal: control characters (which a partner
// could send to move the cursor or retitle the window) written as \xNN.
std::string shown(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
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

void report(const std::string& what, const char* reason) {
  std::fprintf(stderr, "zt: %s: %s\n", shown(what).c_str(), reason);
  ++ztFailures;
}

void note(const std::string& what, const char* text) {
  if (!ztOptions.quiet) std::fprintf(stderr, "zt: %s: %s\n", shown(what).c_str(), text);
}

// After a failed request: Ctrl-C ends the run, anything else is one failure.
void reportResult(const std::string& what) {
  if (resultCode == ERR_COPY_ABORTED && hostStopRequested()) {
    ztInterrupted = 1;
    return;
  }
  report(what, reasonOf(resultCode).c_str());
}

int stopNow() { return ztInterrupted || hostStopRequested(); }

// The refusal of a Macintosh path that does not split as the command needs:
// one too long is said so (nothing was sent), any other is the command's own.
const char* pathRefusal(const MacPathParts& parts, const char* otherwise) {
  return parts.tooLong ? "path or name too long, nothing sent" : otherwise;
}

// --- The Macintosh side -----------------------------------------------------

// The partner's current folder becomes the folder of the first count parts.
int enterParts(const MacPathParts& parts, int count, const std::string& what) {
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

// Selects name in the current folder: 1 with its entry when it exists.
int lookUp(const char* name, int volumeLevel, MacEntry* entry) {
  if (!selectMacName(name, 0, 0)) return 0;
  if (!macNameExists()) {
    resultCode = ZT_NO_SUCH_ITEM;
    return 0;
  }
  return takeMacEntry(volumeLevel, entry);
}

// A stop asked for (Ctrl-C, SIGTERM) ends a loop over the partner's
// answers as Esc would.
int stoppedHere() {
  if (!stopNow()) return 0;
  resultCode = ERR_COPY_ABORTED;
  return 1;
}

// Every entry of the current folder, gathered before anything else is asked,
// since the partner keeps one enumeration at a time. 0 with resultCode set
// when a request failed, the listing went past LISTING_ENTRY_LIMIT
// (listingCutOff) or a stop was asked for.
int listHere(std::vector<MacEntry>* out) {
  out->clear();
  int volumeLevel = 0;
  if (!queryCurrentFolder()) return 0;
  volumeLevel = macPath[0] == '\0';
  MacEntry e;
  if (!firstMacEntry()) return resultCode == RESULT_OK;
  do {
    if (stoppedHere()) return 0;
    if (takeMacEntry(volumeLevel, &e)) out->push_back(e);
  } while (nextMacEntry());
  return resultCode == RESULT_OK;
}

// The name of an entry without the ":" of a folder or volume.
std::string bareName(const MacEntry& e) {
  std::string n = e.name;
  if (e.kind == KIND_FOLDER || e.kind == KIND_VOLUME) {
    if (!n.empty() && n.back() == ':') n.pop_back();
  }
  return n;
}

int isFolder(const MacEntry& e) { return e.kind == KIND_FOLDER || e.kind == KIND_VOLUME; }

// --- ls, df -------------------------------------------------------------------

void printEntry(const MacEntry& e) {
  if (!ztOptions.longList) {
    std::printf("%s\n", shown(e.name).c_str());
    return;
  }
  const char* kind = e.kind == KIND_VOLUME ? "volume" : e.kind == KIND_FOLDER ? "folder" : "file";
  int year = 1980 + (e.date >> 9), month = (e.date >> 5) & 15, day = e.date & 31;
  int hour = e.time >> 11, minute = (e.time >> 5) & 63, second = (e.time & 31) * 2;
  std::printf("%-6s %10lu  %04d-%02d-%02d %02d:%02d:%02d  %s\n", kind,
              static_cast<unsigned long>(e.size), year, month, day, hour, minute, second,
              shown(e.name).c_str());
}

void listCommand() {
  MacPathParts parts;
  const char* path = ztOptions.operandCount ? ztOptions.operand[0] : "";
  if (!splitMacPath(path, &parts)) return report(path, pathRefusal(parts, "not a Macintosh path"));
  int count = parts.count;
  MacEntry single;
  int one = 0;
  if (count > 0 && !parts.endsWithColon) {
    if (!enterParts(parts, count - 1, path)) return;
    if (!lookUp(parts.part[count - 1], count == 1, &single)) return reportResult(path);
    one = !isFolder(single);
  }
  if (one) return printEntry(single);
  if (!enterParts(parts, count, path)) return;
  std::vector<MacEntry> listing;
  if (!listHere(&listing)) return reportResult(path);
  for (const MacEntry& e : listing) printEntry(e);
}

void freeSpaceCommand() {
  if (!changeMacFolder(":")) return reportResult("df");
  std::vector<MacEntry> volumes;
  if (!listHere(&volumes)) return reportResult("df");
  std::printf("%-31s %12s\n", "Volume", "Free bytes");
  for (const MacEntry& v : volumes) {
    if (stopNow()) return;
    std::string name = bareName(v);
    if (!changeMacFolder(":") || !changeMacFolder(name.c_str())) {
      reportResult(name);
      continue;
    }
    std::printf("%-31s %12lu\n", name.c_str(), static_cast<unsigned long>(macFreeBytes));
  }
}

// --- get ------------------------------------------------------------------------

// Reads the MacBinary header of the file: 1 when it should arrive as its
// data fork alone (no resource fork, type TEXT, "????" or none).
int arrivesAsText(const char* name, int* isText) {
  *isText = 0;
  if (!queryCurrentFolder() || !selectMacName(name, 0, 0) ||
      !openMacFile(MAC_OPEN_READ + MAC_OPEN_MACBINARY))
    return 0;
  if (!readMacBlock()) return 0;
  uint8_t head[MACBINARY_HEAD];
  std::memset(head, 0, sizeof head);
  uint16_t n = answerLength();
  std::memcpy(head, answerFrame.data, n < MACBINARY_HEAD ? n : MACBINARY_HEAD);
  if (n > 0 && !closeMacFile()) return 0;
  const uint8_t* type = head + 65;
  uint32_t resourceLength =
      static_cast<uint32_t>(head[87]) << 24 | head[88] << 16 | head[89] << 8 | head[90];
  int plainType = std::memcmp(type, "TEXT", 4) == 0 || std::memcmp(type, "????", 4) == 0 ||
                  std::memcmp(type, "\0\0\0\0", 4) == 0;
  *isText = n >= MACBINARY_HEAD && resourceLength == 0 && plainType;
  return 1;
}

// The host file a received file lands in while it travels.
std::string partialPath(const std::string& hostDir) {
  return hostDir + "/.zt-partial-" + std::to_string(hostProcessId());
}

int sourceIsNewer(const MacEntry& e, const HostFileInfo& target) {
  return e.date > target.date || (e.date == target.date && e.time > target.time);
}

// Receives the file e of the current folder into hostDir.
void getFile(const MacEntry& e, const std::string& hostDir) {
  std::string what = macHere() + e.name;
  char hostName[ZT_NAME_BYTES * 2];
  if (!hostNameOf(e.name, hostName, sizeof hostName))
    return report(what, "name not safe on the host, not received");
  int macBinary = ztOptions.form == ZT_FORM_MACBINARY;
  if (ztOptions.form == ZT_FORM_AUTO) {
    int isText = 0;
    if (!arrivesAsText(e.name, &isText)) return reportResult(what);
    macBinary = !isText;
  }
  std::string target = hostDir + "/" + hostName + (macBinary ? BIN_SUFFIX : "");
  HostFileInfo existing;
  if (hostFileInfo(target.c_str(), &existing)) {
    if (existing.isDir) return report(what, "a directory of that name is in the way");
    if (ztOptions.newer && !sourceIsNewer(e, existing)) return note(what, "not newer, not copied");
  }
  if (ztOptions.dryRun) {
    std::printf("get %s -> %s\n", what.c_str(), target.c_str());
    return;
  }
  std::string partial = partialPath(hostDir);
  hostRemove(partial.c_str());
  hostSetCleanupPath(partial.c_str());
  settings.transferMethod = static_cast<uint16_t>(macBinary);
  settings.copyNewerOnly = 0;
  activePane = MAC_PANE;
  progressBegin(hostName, e.size);
  int ok = copyNamedFile(e.name, partial.c_str(), e.size, e.date, e.time, 0);
  HostFileInfo got;
  if (ok && !hostRename(partial.c_str(), target.c_str())) {
    hostRemove(partial.c_str());
    hostSetCleanupPath(nullptr);
    progressEnd(0, 0);
    return report(what, hostErrorText());
  }
  hostSetCleanupPath(nullptr);
  if (!ok) {
    hostRemove(partial.c_str());
    progressEnd(0, 0);
    return reportResult(what);
  }
  hostSetStamp(target.c_str(), e.date, e.time);
  progressEnd(1, hostFileInfo(target.c_str(), &got) ? got.size : e.size);
}

void getTree(const MacEntry& folder, const std::string& hostDir);

// Receives every entry of the current folder into hostDir.
void getContents(const std::string& hostDir) {
  std::vector<MacEntry> listing;
  if (!listHere(&listing)) return reportResult(macHere());
  for (const MacEntry& e : listing) {
    if (stopNow()) return;
    if (isFolder(e)) {
      getTree(e, hostDir);
    } else {
      getFile(e, hostDir);
    }
  }
}

// Makes the host directory for a folder (an existing one is used; a
// symbolic link or a file is not).
int hostFolder(const std::string& path, const std::string& what) {
  HostFileInfo info;
  if (hostFileInfo(path.c_str(), &info)) {
    if (info.isDir) return 1;
    report(what, "something that is not a directory is in the way on the host");
    return 0;
  }
  if (ztOptions.dryRun) return 1;
  if (hostMakeDir(path.c_str())) return 1;
  report(what, hostErrorText());
  return 0;
}

void getTree(const MacEntry& folder, const std::string& hostDir) {
  std::string name = bareName(folder);
  std::string what = macHere() + name;
  char hostName[ZT_NAME_BYTES * 2];
  if (!hostNameOf(name.c_str(), hostName, sizeof hostName))
    return report(what, "name not safe on the host, not received");
  if (!ztOptions.recursive) return report(what, "is a folder (use -r)");
  std::string dir = hostDir + "/" + hostName;
  if (!hostFolder(dir, what)) return;
  if (!changeMacFolder(name.c_str())) return reportResult(what);
  getContents(dir);
  if (!changeMacFolder("::")) reportResult(what);
}

// hostDir must be a directory the user can name.
int checkHostDir(const std::string& dir) {
  HostFileInfo info;
  if (!hostFileInfo(dir.c_str(), &info) || !(info.isDir || info.isLink)) {
    report(dir, "not a directory on the host");
    return 0;
  }
  return 1;
}

// "dir" as a path the DOS services take literally (it must hold a "/").
std::string literalPath(const char* path) {
  std::string p = path;
  if (p.find('/') == std::string::npos) p = "./" + p;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

void getCommand() {
  int n = ztOptions.operandCount;
  std::string hostDir = literalPath(ztOptions.operand[n - 1]);
  if (!checkHostDir(hostDir)) return;
  for (int i = 0; i < n - 1 && !stopNow(); ++i) {
    const char* path = ztOptions.operand[i];
    MacPathParts parts;
    if (!splitMacPath(path, &parts) || parts.count == 0) {
      report(path, pathRefusal(parts, "not a Macintosh path"));
      continue;
    }
    if (!enterParts(parts, parts.count - 1, path)) continue;
    MacEntry e;
    if (!lookUp(parts.part[parts.count - 1], parts.count == 1, &e)) {
      reportResult(path);
      continue;
    }
    if (isFolder(e)) {
      getTree(e, hostDir);
    } else {
      getFile(e, hostDir);
    }
  }
}

// --- put ------------------------------------------------------------------------

uint32_t bigEndian24(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 16 | at[1] << 8 | at[2];
}

// The MacBinary size rule: the file holds its header and both forks.
int isMacBinaryFile(const std::string& path, uint64_t size) {
  uint8_t head[MACBINARY_HEAD];
  if (size < MACBINARY_HEAD || hostReadHead(path.c_str(), head, MACBINARY_HEAD) < MACBINARY_HEAD)
    return 0;
  uint32_t blocks = (bigEndian24(head + 84) + 127) / 128 + (bigEndian24(head + 88) + 127) / 128;
  return (size - 1) / MACBINARY_HEAD == blocks;
}

void putFile(const std::string& path, const char* base) {
  HostFileInfo info;
  if (!hostFileInfo(path.c_str(), &info)) return report(path, hostErrorText());
  if (!info.isRegular) return report(path, "not a regular file, not sent");
  if (info.size >= 0x7FFFFFFFu) return report(path, "too large for the Macintosh");
  if (path.find('\\') != std::string::npos)
    return report(path, "a host path with \"\\\" cannot be read");
  int macBinary = ztOptions.form != ZT_FORM_TEXT && isMacBinaryFile(path, info.size);
  std::string name = base;
  size_t suffix = std::strlen(BIN_SUFFIX);
  if (macBinary && name.size() > suffix &&
      name.compare(name.size() - suffix, suffix, BIN_SUFFIX) == 0)
    name.resize(name.size() - suffix);
  char macName[ZT_NAME_BYTES];
  if (!macNameOf(name.c_str(), macName, sizeof macName))
    return report(path, "name longer than 31 characters or not usable on the Macintosh, not sent");
  std::string what = macHere() + macName;
  if (ztOptions.dryRun) {
    std::printf("put %s -> %s\n", path.c_str(), what.c_str());
    return;
  }
  PcEntry entry;
  std::memset(&entry, 0, sizeof entry);
  entry.size = static_cast<uint32_t>(info.size);
  currentPcEntry = ztOptions.form == ZT_FORM_TEXT ? nullptr : &entry;
  activePane = PC_PANE;
  settings.copyNewerOnly = static_cast<uint16_t>(ztOptions.newer);
  progressBegin(macName, info.size);
  int ok = copyNamedFile(path.c_str(), macName, entry.size, info.date, info.time, 1);
  currentPcEntry = nullptr;
  progressEnd(ok, info.size);
  if (ok) return;
  if (resultCode == ERR_SOURCE_OLDER || resultCode == ERR_TARGET_UNMODIFIED)
    return note(what, "not newer, not copied");
  reportResult(what);
}

void putTree(const std::string& path, const char* base);

struct PutWalk {
  std::string dir;
  std::vector<std::string> names;
};

void gatherName(const char* name, void* context) {
  static_cast<PutWalk*>(context)->names.push_back(name);
}

// Sends every entry of the host directory into the current folder.
void putContents(const std::string& dir) {
  PutWalk walk;
  walk.dir = dir;
  if (!hostListDir(dir.c_str(), gatherName, &walk)) return report(dir, hostErrorText());
  for (const std::string& n : walk.names) {
    if (stopNow()) return;
    if (n.rfind(".zt-partial-", 0) == 0) continue;
    std::string child = dir + "/" + n;
    HostFileInfo info;
    if (!hostFileInfo(child.c_str(), &info)) {
      report(child, hostErrorText());
    } else if (info.isDir) {
      putTree(child, n.c_str());
    } else {
      putFile(child, n.c_str());
    }
  }
}

void putTree(const std::string& path, const char* base) {
  if (!ztOptions.recursive) return report(path, "is a directory (use -r)");
  char macName[ZT_NAME_BYTES];
  if (!macNameOf(base, macName, sizeof macName))
    return report(path, "name longer than 31 characters or not usable on the Macintosh, not sent");
  std::string what = macHere() + macName;
  if (ztOptions.dryRun) {
    std::printf("mkdir %s\n", what.c_str());
    int inside = changeMacFolder(macName);
    putContents(path);
    if (inside) changeMacFolder("::");
    return;
  }
  if (!makeMacFolder(macName) && resultCode != ERR_DIRECTORY_EXISTS) {
    if (resultCode == RESULT_OK) resultCode = ERR_DIRECTORY_CREATE;
    return reportResult(what);
  }
  if (!changeMacFolder(macName)) return reportResult(what);
  putContents(path);
  if (!changeMacFolder("::")) reportResult(what);
}

// The target folder of put and restore: 1 with the partner inside it.
int enterMacFolder(const char* path) {
  MacPathParts parts;
  if (!splitMacPath(path, &parts) || parts.count == 0) {
    report(path, pathRefusal(parts, "not a Macintosh folder"));
    return 0;
  }
  return enterParts(parts, parts.count, path);
}

void putOperand(const char* operand) {
  std::string path = literalPath(operand);
  char base[256];
  hostBaseName(path.c_str(), base, sizeof base);
  HostFileInfo info;
  if (!hostFileInfo(path.c_str(), &info)) return report(operand, hostErrorText());
  if (info.isDir) return putTree(path, base);
  putFile(path, base);
}

void putCommand() {
  int n = ztOptions.operandCount;
  if (!enterMacFolder(ztOptions.operand[n - 1])) return;
  for (int i = 0; i < n - 1 && !stopNow(); ++i) putOperand(ztOptions.operand[i]);
}

// --- mkdir, rm, eject -------------------------------------------------------

void makeFolderCommand() {
  const char* path = ztOptions.operand[0];
  MacPathParts parts;
  if (!splitMacPath(path, &parts) || parts.count < 2)
    return report(path, pathRefusal(parts, "not a folder inside a volume"));
  if (!enterParts(parts, parts.count - 1, path)) return;
  if (!makeMacFolder(parts.part[parts.count - 1])) {
    if (resultCode == RESULT_OK) resultCode = ERR_DIRECTORY_CREATE;
    reportResult(path);
  }
}

// Deletes name in the current folder; a folder with everything in it when
// recursive, else only when it is empty.
void removeItem(const MacEntry& e, const std::string& what) {
  std::string name = bareName(e);
  if (isFolder(e)) {
    if (!changeMacFolder(name.c_str())) return reportResult(what);
    std::vector<MacEntry> inside;
    int listed = listHere(&inside);
    if (listed && !inside.empty() && !ztOptions.recursive) {
      changeMacFolder("::");
      return report(what, errorMessages[ERR_NOT_EMPTY]);
    }
    for (const MacEntry& child : inside) {
      if (stopNow()) break;
      removeItem(child, what + ":" + bareName(child));
    }
    if (!changeMacFolder("::")) return reportResult(what);
    if (!listed) return reportResult(what);
  }
  if (ztOptions.dryRun) {
    std::printf("rm %s\n", what.c_str());
    return;
  }
  if (!queryCurrentFolder() || !selectMacName(name.c_str(), 0, 0) || !deleteMacItem())
    reportResult(what);
}

void removeCommand() {
  const char* path = ztOptions.operand[0];
  MacPathParts parts;
  if (!splitMacPath(path, &parts) || parts.count < 2)
    return report(path,
                  pathRefusal(parts, "not a file or folder inside a volume (eject a volume)"));
  if (!enterParts(parts, parts.count - 1, path)) return;
  MacEntry e;
  if (!lookUp(parts.part[parts.count - 1], 0, &e)) return reportResult(path);
  removeItem(e, path);
}

void ejectCommand() {
  const char* path = ztOptions.operand[0];
  MacPathParts parts;
  if (!splitMacPath(path, &parts) || parts.count != 1)
    return report(path, pathRefusal(parts, "not a volume"));
  MacEntry e;
  if (!changeMacFolder(":") || !lookUp(parts.part[0], 1, &e)) return reportResult(path);
  if (e.kind != KIND_VOLUME) return report(path, "not a volume");
  if (!deleteMacItem()) reportResult(path);
}

// --- backup, restore ------------------------------------------------------

void backupCommand() {
  std::string hostDir = literalPath(ztOptions.operand[1]);
  if (!checkHostDir(hostDir)) return;
  ztOptions.form = ZT_FORM_MACBINARY;
  ztOptions.recursive = 1;
  if (!enterMacFolder(ztOptions.operand[0])) return;
  getContents(hostDir);
}

void restoreCommand() {
  std::string hostDir = literalPath(ztOptions.operand[0]);
  if (!checkHostDir(hostDir)) return;
  ztOptions.recursive = 1;
  if (!enterMacFolder(ztOptions.operand[1])) return;
  putContents(hostDir);
}

struct CommandRun {
  const char* name;
  void (*run)();
};

const CommandRun RUNS[] = {
    {"ls", listCommand},          {"get", getCommand},       {"put", putCommand},
    {"mkdir", makeFolderCommand}, {"rm", removeCommand},     {"eject", ejectCommand},
    {"df", freeSpaceCommand},     {"backup", backupCommand}, {"restore", restoreCommand},
};

}  // namespace

void applyZtSettings() {
  settings.convertCrLf = static_cast<uint16_t>(ztOptions.crlf);
  settings.convertToAscii = static_cast<uint16_t>(ztOptions.ascii);
  settings.convertIntlChars = static_cast<uint16_t>(ztOptions.intl);
  verifyCopies = ztOptions.verify;
  settings.confirmOverwrite = 0;
  settings.copyDate = 0;
  settings.creatorIndex = 0;
  settings.baudCode = static_cast<uint16_t>(ztOptions.baudCode);
  settings.commPort = 0;
}

void runZtCommand() {
  for (const CommandRun& r : RUNS) {
    if (std::strcmp(r.name, ztOptions.command) == 0) r.run();
  }
}

void restoreMacFolder(const char* path) {
  MacPathParts parts;
  if (!splitMacPath(path, &parts)) return;
  if (!changeMacFolder(":")) return;
  for (int i = 0; i < parts.count; ++i) {
    if (!changeMacFolder(parts.part[i])) return;
  }
}
