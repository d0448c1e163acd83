/*
 * Carries out zt commands on the partner Macintosh: listing, free space, and making, deleting,
 * ejecting and renaming items. Path operands are split and checked first; the commands then move
 * the partner through its folders and act on an item by name. The partner's current folder and
 * selection are shared state, so a step depends on where the one before left them. Link failures
 * go to reportResult, which works from resultCode, and refusals to report with their own text. The
 * caller applies the settings before the line is opened and restores the start folder after the
 * command.
 */
#include "zt/ztcommands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/entries.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "link/requests.h"
#include "zt/ztcommon.h"
#include "zt/ztlisting.h"
#include "zt/ztnames.h"
#include "zt/ztoptions.h"
#include "zt/zttransfers.h"

namespace {

// --- ls, df -------------------------------------------------------------------

// The entry's line; with -l or --json a file's header is read for its type,
// creator and forks (selected: the file is the partner's selection).
void listEntry(const MacEntry& e, int selected) {
  ZtItemHead head;
  int details = (ztOptions.longList || ztOptions.json) && !isFolder(e);
  // A header that cannot be read is reported, but the entry is still printed, without details, so
  // no name drops out of the listing.
  if (details && !readItemHead(e.name, selected, &head)) {
    reportResult(macHere() + macText(e.name));
    return printListing(e, nullptr);
  }
  printListing(e, details ? &head : nullptr);
}

void listEntries(const std::vector<MacEntry>& entries) {
  for (const MacEntry& e : entries) {
    if (stopNow()) return;
    listEntry(e, 0);
  }
}

void listCommand() {
  MacPathParts parts;
  const char* path = ztOptions.operandCount ? ztOptions.operand[0] : "";
  if (!splitMacPath(path, &parts)) return report(path, ztNameError);
  int count = parts.count;
  std::vector<MacEntry> entries;
  // A pattern is taken only below a volume and without a closing colon. For HD:Docs:*.txt the
  // partner enters HD and Docs, and the last part is matched there.
  if (count > 1 && !parts.endsWithColon && hasWildCard(parts.part[count - 1])) {
    if (!enterParts(parts, count - 1, path)) return;
    if (!listMatching(parts.part[count - 1], &entries)) return reportResult(path);
    if (entries.empty()) return report(path, "No such file");
    return listEntries(entries);
  }
  // Without a closing colon the last part may be a file or a folder, so its parent is entered and
  // the item looked up. A file is listed alone; a folder goes on to the code below, which lists
  // its contents.
  if (count > 0 && !parts.endsWithColon) {
    if (!enterParts(parts, count - 1, path)) return;
    MacEntry single;
    if (!lookUp(parts.part[count - 1], count == 1, &single)) return reportResult(path);
    if (!isFolder(single)) return listEntry(single, 1);
  }
  if (!enterParts(parts, count, path)) return;
  if (!listHere(&entries)) return reportResult(path);
  listEntries(entries);
}

void freeSpaceCommand() {
  if (!changeMacFolder(":")) return reportResult("df");
  std::vector<MacEntry> volumes;
  if (!listHere(&volumes)) return reportResult("df");
  std::printf("%-31s %12s\n", "Volume", "Free bytes");
  for (const MacEntry& v : volumes) {
    if (stopNow()) return;
    std::string name = bareName(v);
    // Goes back to the top level first, because the volume of the previous turn is still the
    // current folder. A volume that cannot be entered is reported and the others are still shown.
    if (!changeMacFolder(":") || !changeMacFolder(name.c_str())) {
      reportResult(macText(name.c_str()));
      continue;
    }
    // macFreeBytes is read right after entering the volume, before another folder change can
    // replace it.
    std::printf("%-31s %12lu\n", macText(name.c_str()).c_str(),
                static_cast<unsigned long>(macFreeBytes));
  }
}

// --- mkdir, rm, eject, mv ---------------------------------------------------

void makeFolderCommand() {
  const char* path = ztOptions.operand[0];
  MacPathParts parts;
  if (!splitMacPath(path, &parts)) return report(path, ztNameError);
  // A single part names a volume, which cannot be created here.
  if (parts.count < 2) return report(path, "not a folder inside a volume");
  if (std::strlen(parts.part[parts.count - 1]) > static_cast<size_t>(ZT_MAC_NAME_MAX))
    return report(path, "name longer than 31 characters");
  if (!enterParts(parts, parts.count - 1, path)) return;
  if (!makeMacFolder(parts.part[parts.count - 1])) {
    // The call can fail while resultCode still says OK; the code is filled in so that reportResult
    // has an error to report.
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
      removeItem(child, what + ":" + macText(bareName(child).c_str()));
    }
    // The partner returns to the parent before a failed listing is reported, so the caller's next
    // item is looked for in the right folder.
    if (!changeMacFolder("::")) return reportResult(what);
    if (!listed) return reportResult(what);
  }
  // A dry run still enters folders and refuses a full one without the recursive option, so it
  // prints the names in the order of a real run, children before their folder.
  if (ztOptions.dryRun) {
    std::printf("rm %s\n", what.c_str());
    return;
  }
  // The selection is made anew because work on the children has changed it; deleteMacItem runs
  // only when selecting by name succeeded.
  if (!queryCurrentFolder() || !selectMacName(name.c_str(), 0, 0) || !deleteMacItem())
    reportResult(what);
}

void removeCommand() {
  const char* path = ztOptions.operand[0];
  MacPathParts parts;
  if (!splitMacPath(path, &parts)) return report(path, ztNameError);
  if (parts.count < 2) return report(path, "not a file or folder inside a volume (eject a volume)");
  if (!enterParts(parts, parts.count - 1, path)) return;
  const char* last = parts.part[parts.count - 1];
  if (hasWildCard(last)) {
    std::vector<MacEntry> found;
    // The matches are collected before the first deletion, so removing items does not disturb the
    // list being walked.
    if (!listMatching(last, &found)) return reportResult(path);
    if (found.empty()) return report(path, "No such file");
    for (const MacEntry& e : found) {
      if (stopNow()) return;
      removeItem(e, macHere() + macText(bareName(e).c_str()));
    }
    return;
  }
  MacEntry e;
  if (!lookUp(last, 0, &e)) return reportResult(path);
  removeItem(e, path);
}

void ejectCommand() {
  const char* path = ztOptions.operand[0];
  MacPathParts parts;
  if (!splitMacPath(path, &parts)) return report(path, ztNameError);
  if (parts.count != 1) return report(path, "not a volume");
  MacEntry e;
  if (!changeMacFolder(":") || !lookUp(parts.part[0], 1, &e)) return reportResult(path);
  // deleteMacItem is the same call rm uses and acts on the selection left by lookUp, so anything
  // but a volume is turned away before it.
  if (e.kind != KIND_VOLUME) return report(path, "not a volume");
  if (!deleteMacItem()) reportResult(path);
}

// Renames an item within its folder: the partner renames in place, so a
// new name in another folder is refused before anything is sent.
void moveCommand() {
  const char* path = ztOptions.operand[0];
  const char* newName = ztOptions.operand[1];
  if (std::strchr(newName, ':') != nullptr)
    return report(newName, "zt mv renames within the folder only (the Macintosh renames in place)");
  MacPathParts parts;
  if (!splitMacPath(path, &parts)) return report(path, ztNameError);
  if (parts.count < 2) return report(path, "not a file or folder inside a volume");
  char macName[ZT_NAME_BYTES];
  if (!macNameOf(newName, macName, sizeof macName)) return report(newName, ztNameError);
  if (!enterParts(parts, parts.count - 1, path)) return;
  MacEntry e;
  if (!lookUp(parts.part[parts.count - 1], 0, &e)) return reportResult(path);
  MacEntry other;
  if (lookUp(macName, 0, &other)) return report(newName, "exists already");
  // Here a failed lookup is the wanted outcome, but only when the code says the name is absent;
  // another error leaves it unknown whether the new name is taken.
  if (resultCode != ZT_NO_SUCH_FILE) return reportResult(newName);
  if (ztOptions.dryRun) {
    std::printf("mv %s -> %s\n", path, newName);
    return;
  }
  if (!renameMacItem(bareName(e).c_str(), macName)) reportResult(path);
}

struct CommandRun {
  const char* name;
  void (*run)();
};

// Pairs each command word with its function; the words are compared exactly, and a word without an
// entry runs nothing.
const CommandRun RUNS[] = {
    {"ls", listCommand},          {"get", getCommand},       {"put", putCommand},
    {"mkdir", makeFolderCommand}, {"rm", removeCommand},     {"eject", ejectCommand},
    {"df", freeSpaceCommand},     {"backup", backupCommand}, {"restore", restoreCommand},
    {"cat", catCommand},          {"mv", moveCommand},
};

}  // namespace

void applyZtSettings() {
  settings.convertCrLf = static_cast<uint16_t>(ztOptions.crlf);
  settings.convertToAscii = static_cast<uint16_t>(ztOptions.ascii);
  settings.convertIntlChars = static_cast<uint16_t>(ztOptions.intl);
  // No overwrite question is asked in a run from the shell.
  settings.confirmOverwrite = 0;
  settings.copyDate = 0;
  settings.creatorIndex = 0;
  settings.baudCode = static_cast<uint16_t>(ztOptions.baudCode);
  // Port 0 is COM1, which the start-up code points at the device asked for.
  settings.commPort = 0;
}

void runZtCommand() {
  for (const CommandRun& r : RUNS) {
    if (std::strcmp(r.name, ztOptions.command) == 0) r.run();
  }
}

void restoreMacFolder(const char* path) {
  // Nothing is sent when the partner already stands in the start folder.
  if (std::strcmp(path, macPath) == 0) return;
  MacPathParts parts;
  parts.count = 0;
  // macPath is Macintosh Roman already: split it as it stands.
  std::string rest = path;
  while (!rest.empty() && parts.count < ZT_PATH_PARTS) {
    size_t colon = rest.find(':');
    std::string part = rest.substr(0, colon);
    // An empty or overlong part ends the attempt before any folder change, leaving the partner
    // where it is. HD:Docs:Old gives three parts; a closing colon adds none, since rest is then
    // empty and the loop ends.
    if (part.empty() || part.size() >= ZT_NAME_BYTES) return;
    std::strcpy(parts.part[parts.count++], part.c_str());
    if (colon == std::string::npos) break;
    rest = rest.substr(colon + 1);
  }
  // The walk starts from the top level, so it does not depend on where the command ended. A folder
  // that cannot be entered stops it there without a message.
  if (!changeMacFolder(":")) return;
  for (int i = 0; i < parts.count; ++i) {
    if (!changeMacFolder(parts.part[i])) return;
  }
}
