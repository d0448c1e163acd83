// Receiving: get (files, folder trees, wild cards, a new name, standard
// output), cat and backup.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "copy/copyone.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "link/requests.h"
#include "platform/hostfiles.h"
#include "zt/ztcommands.h"
#include "zt/ztcommon.h"
#include "zt/ztlisting.h"
#include "zt/ztoptions.h"
#include "zt/ztprogress.h"
#include "zt/zttransfers.h"

namespace {

constexpr char BIN_SUFFIX[] = ".bin";

// The host paths this run has received into: a later file of the run that
// lands on one of them ("Tool" as Tool.bin beside "Tool.bin"; one name in
// two folders) is refused rather than replacing it.
std::set<std::string> receivedPaths;

// Where one received file goes: into a directory under its own name, to a
// host path of the user's, or to standard output.
struct GetTarget {
  std::string dir;   // the host directory it lands in
  std::string path;  // "" for the file's own name in dir
  int toStdout;
};

int endsWithBin(const std::string& name) {
  size_t n = sizeof BIN_SUFFIX - 1;
  if (name.size() <= n) return 0;
  for (size_t i = 0; i < n; ++i) {
    char c = name[name.size() - n + i];
    if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != BIN_SUFFIX[i]) return 0;
  }
  return 1;
}

// When neither --text nor --macbinary says: 1 when the file (already the
// selection when selected) should arrive as its data fork alone: no
// resource fork and a type of TEXT, "????" or none.
int arrivesAsText(const char* name, int selected, int* isText) {
  ZtItemHead head;
  *isText = 0;
  if (!readItemHead(name, selected, &head)) return 0;
  int plainType = std::strcmp(head.type, "TEXT") == 0 || std::strcmp(head.type, "????") == 0 ||
                  std::strcmp(head.type, "....") == 0;
  *isText = head.complete && head.resourceLength == 0 && plainType;
  return 1;
}

// The host file a received file lands in while it travels.
std::string partialPath(const std::string& hostDir) {
  return hostDir + "/.zt-partial-" + std::to_string(hostProcessId());
}

int sourceIsNewer(const MacEntry& e, const HostFileInfo& target) {
  return e.date > target.date || (e.date == target.date && e.time > target.time);
}

// Moves the file from the partner into partial; 1 when it arrived whole.
int receiveInto(const MacEntry& e, const std::string& partial, const char* label, int macBinary) {
  hostRemove(partial.c_str());
  hostSetCleanupPath(partial.c_str());
  settings.transferMethod = static_cast<uint16_t>(macBinary);
  settings.copyNewerOnly = 0;
  activePane = MAC_PANE;
  progressBegin(label, e.size);
  int ok = copyNamedFile(e.name, partial.c_str(), e.size, e.date, e.time, 0);
  if (!ok) {
    hostRemove(partial.c_str());
    hostSetCleanupPath(nullptr);
    progressEnd(0, 0);
  }
  return ok;
}

// The received file to standard output, through a file of its own.
void getToStdout(const MacEntry& e, const std::string& what, int macBinary) {
  char temp[512];
  if (!hostMakeTempFile(temp, sizeof temp)) return report(what, hostErrorText());
  std::string partial = temp;
  if (!receiveInto(e, partial, macText(e.name).c_str(), macBinary)) return reportResult(what);
  hostSetCleanupPath(nullptr);
  progressEnd(1, e.size);
  std::fflush(stdout);
  int ok = hostFileToStdout(partial.c_str());
  hostRemove(partial.c_str());
  if (!ok) report("standard output", hostErrorText());
}

// The host path the file takes, or "" when it is not to be received.
std::string targetPath(const MacEntry& e, const GetTarget& to, int macBinary,
                       const std::string& what) {
  if (!to.path.empty()) return to.path;
  char hostName[ZT_HOST_NAME_BYTES];
  if (!hostNameOf(e.name, hostName, sizeof hostName)) {
    report(what, "name not safe on the host, not received");
    return "";
  }
  std::string name = hostName;
  if (macBinary && !endsWithBin(name)) name += BIN_SUFFIX;
  return to.dir + "/" + name;
}

// Receives the file e of the current folder (the selection already when
// selected).
void getFile(const MacEntry& e, const GetTarget& to, int selected) {
  std::string what = macHere() + macText(e.name);
  int macBinary = ztOptions.form == ZT_FORM_MACBINARY;
  if (ztOptions.form == ZT_FORM_AUTO) {
    int isText = 0;
    if (!arrivesAsText(e.name, selected, &isText)) return reportResult(what);
    macBinary = !isText;
  }
  if (to.toStdout) return getToStdout(e, what, macBinary);
  std::string target = targetPath(e, to, macBinary, what);
  if (target.empty()) return;
  if (receivedPaths.count(target) != 0) return report(what, "a file of this run has that name");
  HostFileInfo existing;
  if (hostFileInfo(target.c_str(), &existing)) {
    if (existing.isDir) return report(what, "a directory of that name is in the way");
    if (ztOptions.newer && !sourceIsNewer(e, existing)) return note(what, "not newer, not copied");
    if (!mayReplace(target)) return;
  }
  if (ztOptions.dryRun) {
    std::printf("get %s -> %s\n", what.c_str(), target.c_str());
    receivedPaths.insert(target);
    return;
  }
  std::string partial = partialPath(to.dir);
  if (!receiveInto(e, partial, shown(macText(e.name)).c_str(), macBinary))
    return reportResult(what);
  if (!hostRename(partial.c_str(), target.c_str())) {
    hostRemove(partial.c_str());
    hostSetCleanupPath(nullptr);
    progressEnd(0, 0);
    return report(what, hostErrorText());
  }
  hostSetCleanupPath(nullptr);
  receivedPaths.insert(target);
  hostSetStamp(target.c_str(), e.date, e.time);
  HostFileInfo got;
  progressEnd(1, hostFileInfo(target.c_str(), &got) ? got.size : e.size);
}

void getTree(const MacEntry& folder, const std::string& hostDir);

// Receives every entry of the current folder into hostDir.
void getContents(const std::string& hostDir) {
  std::vector<MacEntry> entries;
  if (!listHere(&entries)) return reportResult(macHere());
  GetTarget to{hostDir, "", 0};
  for (const MacEntry& e : entries) {
    if (stopNow()) return;
    if (isFolder(e)) {
      getTree(e, hostDir);
    } else {
      getFile(e, to, 0);
    }
  }
}

void getTree(const MacEntry& folder, const std::string& hostDir) {
  std::string name = bareName(folder);
  std::string what = macHere() + macText(name.c_str());
  char hostName[ZT_HOST_NAME_BYTES];
  if (!hostNameOf(name.c_str(), hostName, sizeof hostName))
    return report(what, "name not safe on the host, not received");
  if (!ztOptions.recursive) return report(what, "is a folder (use -r)");
  std::string dir = hostDir + "/" + hostName;
  if (!hostFolder(dir, what)) return;
  if (!changeMacFolder(name.c_str())) return reportResult(what);
  getContents(dir);
  if (!changeMacFolder("::")) reportResult(what);
  // The folder keeps its date once everything inside it has arrived.
  if (!ztOptions.dryRun && folder.date != 0) hostSetStamp(dir.c_str(), folder.date, folder.time);
}

// One operand of get: a file, a folder, or a wild-card pattern in the
// last part of the path.
void getOperand(const char* path, const GetTarget& to) {
  MacPathParts parts;
  if (!splitMacPath(path, &parts) || parts.count == 0) return report(path, ztNameError);
  if (!enterParts(parts, parts.count - 1, path)) return;
  const char* last = parts.part[parts.count - 1];
  if (parts.count > 1 && hasWildCard(last)) {
    std::vector<MacEntry> found;
    if (!listMatching(last, &found)) return reportResult(path);
    if (found.empty()) return report(path, "No such file");
    // A new host name or standard output takes files; a new name just one.
    int ownName = to.path.empty() && !to.toStdout;
    if (!to.path.empty() && found.size() > 1) return report(path, "a new name takes one file");
    for (const MacEntry& e : found) {
      if (stopNow()) return;
      if (isFolder(e) && !ownName) {
        report(macHere() + macText(bareName(e).c_str()), "is a folder");
      } else if (isFolder(e)) {
        getTree(e, to.dir);
      } else {
        getFile(e, to, 0);
      }
    }
    return;
  }
  MacEntry e;
  if (!lookUp(last, parts.count == 1, &e)) return reportResult(path);
  if (isFolder(e)) {
    if (!to.path.empty() || to.toStdout) return report(path, "is a folder");
    return getTree(e, to.dir);
  }
  getFile(e, to, 1);
}

// The directory part of a host path ("." for a bare name).
std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void getCommand() {
  int n = ztOptions.operandCount;
  const char* last = ztOptions.operand[n - 1];
  GetTarget to{"", "", 0};
  if (std::strcmp(last, "-") == 0) {
    to.toStdout = 1;
    to.dir = ".";
  } else if (isHostDir(literalPath(last))) {
    to.dir = literalPath(last);
  } else {
    // One file to a new name: the directory it goes in must exist.
    std::string path = literalPath(last);
    if (n != 2 || !isHostDir(parentOf(path))) return report(last, "not a directory on the host");
    to.dir = parentOf(path);
    to.path = path;
  }
  for (int i = 0; i < n - 1 && !stopNow(); ++i) getOperand(ztOptions.operand[i], to);
}

void catCommand() {
  ztOptions.form = ZT_FORM_TEXT;
  GetTarget to{".", "", 1};
  getOperand(ztOptions.operand[0], to);
}

void backupCommand() {
  std::string hostDir = literalPath(ztOptions.operand[1]);
  if (!isHostDir(hostDir) && !ztOptions.dryRun && !hostMakeDirs(hostDir.c_str()))
    return report(hostDir, hostErrorText());
  ztOptions.form = ZT_FORM_MACBINARY;
  ztOptions.recursive = 1;
  MacPathParts parts;
  const char* volume = ztOptions.operand[0];
  if (!splitMacPath(volume, &parts) || parts.count == 0) return report(volume, ztNameError);
  if (!enterParts(parts, parts.count, volume)) return;
  getContents(hostDir);
}
