// Sending: put (files, directory trees, a new name, standard input, a type
// and creator of the user's) and restore.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "copy/copyone.h"
#include "core/settings.h"
#include "core/state.h"
#include "link/requests.h"
#include "platform/hostfiles.h"
#include "zt/ztcommands.h"
#include "zt/ztcommon.h"
#include "zt/ztlisting.h"
#include "zt/ztoptions.h"
#include "zt/ztprogress.h"
#include "zt/zttransfers.h"

namespace {

// The Macintosh items this run has sent (folder path and name): a later
// file of the run under one of them (one name from two host directories,
// "doc" beside a stream "doc.bin" named doc) is refused rather than
// replacing it.
std::set<std::string> sentItems;

uint32_t bigEndian32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

// The MacBinary size rule: the file holds its header and both forks. head
// gets the header when it is one.
int isMacBinaryFile(const std::string& path, uint64_t size, ZtItemHead* head) {
  uint8_t bytes[ZT_MACBINARY_HEAD];
  if (size < ZT_MACBINARY_HEAD ||
      hostReadHead(path.c_str(), bytes, ZT_MACBINARY_HEAD) < ZT_MACBINARY_HEAD)
    return 0;
  uint32_t blocks = (bigEndian32(bytes + 83) + 127) / 128 + (bigEndian32(bytes + 87) + 127) / 128;
  if ((size - 1) / ZT_MACBINARY_HEAD != blocks) return 0;
  decodeItemHead(bytes, ZT_MACBINARY_HEAD, head);
  return 1;
}

int hasSuffixBin(const std::string& name) {
  if (name.size() <= 4) return 0;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return tail == ".bin";
}

// The Macintosh name a file is sent under: the name given for it, else a
// MacBinary stream's own (from its header, when it is a usable one), else
// the host name without a ".bin" of a stream. 1; 0 reported.
int sendName(const std::string& path, const char* base, const char* given, int macBinary,
             const ZtItemHead& head, char* macName) {
  if (given != nullptr) {
    std::strcpy(macName, given);
    return 1;
  }
  if (macBinary && head.name[0] != '\0' && std::strlen(head.name) <= ZT_MAC_NAME_MAX &&
      std::strchr(head.name, ':') == nullptr) {
    char check[ZT_HOST_NAME_BYTES];
    if (hostNameOf(head.name, check, sizeof check)) {
      std::strcpy(macName, head.name);
      return 1;
    }
  }
  std::string name = base;
  if (macBinary && hasSuffixBin(name)) name.resize(name.size() - 4);
  if (macNameOf(name.c_str(), macName, ZT_NAME_BYTES)) return 1;
  report(path, ztNameError);
  return 0;
}

// -n, -i: 1 when nothing of the name is in the current folder, or it may
// be replaced. Asks the partner only when one of them is given.
int targetMayGo(const char* macName, const std::string& what) {
  if (!ztOptions.noClobber && !ztOptions.interactive) return 1;
  if (!selectMacName(macName, 0, 0)) {
    reportResult(what);
    return 0;
  }
  return !macNameExists() || mayReplace(what);
}

void putFile(const std::string& path, const char* base, const char* given) {
  HostFileInfo info;
  if (!hostFileInfo(path.c_str(), &info)) return report(path, hostErrorText());
  if (!info.isRegular) return report(path, "not a regular file, not sent");
  if (info.size >= 0x7FFFFFFFu) return report(path, "too large for the Macintosh");
  if (path.find('\\') != std::string::npos)
    return report(path, "a host path with \"\\\" cannot be read");
  ZtItemHead head;
  std::memset(&head, 0, sizeof head);
  int macBinary = ztOptions.form != ZT_FORM_TEXT && ztOptions.type[0] == '\0' &&
                  isMacBinaryFile(path, info.size, &head);
  char macName[ZT_NAME_BYTES];
  if (!sendName(path, base, given, macBinary, head, macName)) return;
  std::string what = macHere() + macText(macName);
  std::string item = std::string(macPath) + ":" + macName;
  if (sentItems.count(item) != 0) return report(what, "a file of this run has that name");
  if (!targetMayGo(macName, what)) return;
  if (ztOptions.dryRun) {
    std::printf("put %s -> %s\n", path.c_str(), what.c_str());
    sentItems.insert(item);
    return;
  }
  PcEntry entry;
  std::memset(&entry, 0, sizeof entry);
  entry.size = static_cast<uint32_t>(info.size);
  currentPcEntry = ztOptions.form == ZT_FORM_TEXT || ztOptions.type[0] ? nullptr : &entry;
  activePane = PC_PANE;
  settings.copyNewerOnly = static_cast<uint16_t>(ztOptions.newer);
  progressBegin(shown(macText(macName)).c_str(), info.size);
  int ok = copyNamedFile(path.c_str(), macName, entry.size, info.date, info.time, 1);
  currentPcEntry = nullptr;
  progressEnd(ok, info.size);
  if (ok) {
    sentItems.insert(item);
    return;
  }
  if (resultCode == ERR_SOURCE_OLDER || resultCode == ERR_TARGET_UNMODIFIED)
    return note(what, "not newer, not copied");
  reportResult(what);
}

void putTree(const std::string& path, const char* base);

struct PutWalk {
  std::vector<std::string> names;
};

void gatherName(const char* name, void* context) {
  static_cast<PutWalk*>(context)->names.push_back(name);
}

// Sends every entry of the host directory into the current folder.
void putContents(const std::string& dir) {
  PutWalk walk;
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
      putFile(child, n.c_str(), nullptr);
    }
  }
}

// Gives the folder of the current folder the date and time of the host
// directory, once its contents are in: the select carries them, and the
// partner takes them for a folder it is asked to make when it has one.
void stampFolder(const char* macName, const std::string& path) {
  HostFileInfo info;
  if (!hostFileInfo(path.c_str(), &info)) return;
  dateMacFolder(macName, info.date, info.time);
  resultCode = RESULT_OK;
}

void putTree(const std::string& path, const char* base) {
  if (!ztOptions.recursive) return report(path, "is a directory (use -r)");
  char macName[ZT_NAME_BYTES];
  if (!macNameOf(base, macName, sizeof macName)) return report(path, ztNameError);
  std::string what = macHere() + macText(macName);
  if (ztOptions.dryRun) {
    std::printf("mkdir %s\n", what.c_str());
    int inside = changeMacFolder(macName);
    putContents(path);
    if (inside) changeMacFolder("::");
    return;
  }
  // A folder whose path would not fit could be made but never entered:
  // refused before anything is sent.
  if (macPathCut || std::strlen(macPath) + std::strlen(macName) + 1 > PATH_BYTES - 1)
    return report(what, "path or name too long, nothing sent");
  if (!makeMacFolder(macName) && resultCode != ERR_DIRECTORY_EXISTS) {
    if (resultCode == RESULT_OK) resultCode = ERR_DIRECTORY_CREATE;
    return reportResult(what);
  }
  if (!changeMacFolder(macName)) return reportResult(what);
  putContents(path);
  if (!changeMacFolder("::")) return reportResult(what);
  stampFolder(macName, path);
}

// Standard input as one file of the given Macintosh name, through a host
// file of its own.
void putStdin(const char* macName) {
  char temp[512];
  if (!hostMakeTempFile(temp, sizeof temp)) return report("standard input", hostErrorText());
  if (!hostStdinToFile(temp)) {
    report("standard input", hostErrorText());
  } else {
    putFile(temp, "", macName);
  }
  hostRemove(temp);
}

void putOperand(const char* operand, const char* given) {
  if (std::strcmp(operand, "-") == 0) {
    if (given == nullptr) return report("standard input", "needs a file name (MACFOLDER:NAME)");
    return putStdin(given);
  }
  std::string path = literalPath(operand);
  char base[256];
  hostBaseName(path.c_str(), base, sizeof base);
  HostFileInfo info;
  if (!hostFileInfo(path.c_str(), &info)) return report(operand, hostErrorText());
  if (info.isDir) {
    if (given != nullptr) return report(operand, "a directory goes into a folder, not to a name");
    return putTree(path, base);
  }
  putFile(path, base, given);
}

// The target of put: an existing folder, or (for one file) the name of a
// file in an existing folder. 1 with the partner in that folder and given
// the file's name (nullptr for a folder); 0 reported.
int enterTarget(const char* path, int sources, char* given) {
  MacPathParts parts;
  if (!splitMacPath(path, &parts) || parts.count == 0) {
    report(path, ztNameError);
    return 0;
  }
  given[0] = '\0';
  if (parts.count == 1 || parts.endsWithColon) return enterParts(parts, parts.count, path);
  if (!enterParts(parts, parts.count - 1, path)) return 0;
  const char* last = parts.part[parts.count - 1];
  MacEntry e;
  if (lookUp(last, 0, &e) && isFolder(e)) return enterParts(parts, parts.count, path);
  if (resultCode != ZT_NO_SUCH_FILE && resultCode != RESULT_OK) {
    reportResult(path);
    return 0;
  }
  if (sources != 1) {
    report(path, "no such folder (a new name takes one file)");
    return 0;
  }
  if (std::strlen(last) > static_cast<size_t>(ZT_MAC_NAME_MAX)) {
    report(path, "name longer than 31 characters");
    return 0;
  }
  std::strcpy(given, last);
  return 1;
}

}  // namespace

void putCommand() {
  int n = ztOptions.operandCount;
  char given[ZT_NAME_BYTES];
  if (!enterTarget(ztOptions.operand[n - 1], n - 1, given)) return;
  std::memcpy(itemTypeOverride, ztOptions.type, sizeof itemTypeOverride);
  std::memcpy(itemCreatorOverride, ztOptions.creator, sizeof itemCreatorOverride);
  for (int i = 0; i < n - 1 && !stopNow(); ++i)
    putOperand(ztOptions.operand[i], given[0] ? given : nullptr);
  itemTypeOverride[0] = itemCreatorOverride[0] = '\0';
}

void restoreCommand() {
  std::string hostDir = literalPath(ztOptions.operand[0]);
  if (!isHostDir(hostDir)) return report(hostDir, "not a directory on the host");
  ztOptions.recursive = 1;
  MacPathParts parts;
  const char* target = ztOptions.operand[1];
  if (!splitMacPath(target, &parts) || parts.count == 0) return report(target, ztNameError);
  if (!enterParts(parts, parts.count, target)) return;
  putContents(hostDir);
}
