// Find first / find next: each find first takes a snapshot of the matching
// entries into one of a fixed number of enumeration slots, which find next
// hands out in order.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_private.h"
#include "platform/dosnames.h"

using namespace dosfs_private;

namespace {

constexpr int SEARCH_SLOTS = 32;  // enumerations open at once (nested walks)

struct Search {
  std::vector<HostEntry> entries;
  size_t next;
  uint32_t generation;
  uint32_t lastUse;  // searchClock at the last find first / next
};

Search searches[SEARCH_SLOTS];
uint32_t searchGeneration = 0;
uint32_t searchClock = 0;

// The slot for a new enumeration: one that has ended (or never ran), else
// the one left alone longest, so the enumerations of a walk down a tree
// stay alive while it descends.
int searchSlot() {
  int best = 0;
  for (int i = 0; i < SEARCH_SLOTS; ++i) {
    if (searches[i].next >= searches[i].entries.size()) return i;
    if (searches[i].lastUse < searches[best].lastUse) best = i;
  }
  return best;
}

}  // namespace

void dosfs_private::endAllSearches() {
  for (Search& s : searches) s = Search{};
}

int dosFindFirst(const char* pattern, uint8_t attr, DosFindRecord* record) {
  ensureInit();
  std::vector<HostEntry> matches;
  int outcome = runAttempt([&]() {
    Target t;
    int o = parsePath(pattern, ACCESS_READ, &t);
    if (o != DONE) return o;
    matches.clear();
    if (t.last.empty()) {
      return failWith(DOS_ERR_FILE_NOT_FOUND);
    }
    const uint8_t special = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
    auto wanted = [&](const HostEntry& e) { return (e.attr & special & ~attr) == 0; };
    if (!dosHasWildcards(t.last)) {
      HostEntry e;
      int r = resolveName(t.dir, t.last, t.hostForm, 1, &e);
      if (r == 1 && e.dos.empty()) r = lookupName(t.dir, t.last, t.hostForm, 1, &e);
      if (r < 0) return hostFailure(errno, t.drive, ACCESS_READ, DOS_ERR_PATH_NOT_FOUND);
      if (r == 1 && wanted(e)) matches.push_back(e);
    } else {
      std::vector<HostEntry> list;
      if (!listDirectory(t.dir, 1, &list))
        return hostFailure(errno, t.drive, ACCESS_READ, DOS_ERR_PATH_NOT_FOUND);
      int atRoot = t.underDrive && t.comps.empty();
      if (!atRoot && t.dir != "/") {
        const char* dots[] = {".", ".."};
        for (const char* dot : dots) {
          struct stat st;
          if (stat(joinHost(t.dir, dot).c_str(), &st) != 0) continue;
          HostEntry e{};
          e.host = e.dos = dot;
          e.isDir = 1;
          e.attr = DOS_ATTR_DIRECTORY;
          dosStampFromHostTime(st.st_mtim.tv_sec, &e.time, &e.date);
          if (wanted(e) && dosNameMatches(t.last, e.dos)) matches.push_back(e);
        }
      }
      for (const HostEntry& e : list)
        if (wanted(e) && dosNameMatches(t.last, e.dos)) matches.push_back(e);
    }
    if (matches.empty()) {
      return failWith(DOS_ERR_FILE_NOT_FOUND);
    }
    return static_cast<int>(DONE);
  });
  if (outcome != DONE) return 0;
  int slot = searchSlot();
  searches[slot] = Search{matches, 0, ++searchGeneration, ++searchClock};
  record->search = slot;
  record->generation = searchGeneration;
  return dosFindNext(record);
}

int dosFindNext(DosFindRecord* record) {
  ensureInit();
  int slot = record->search;
  if (slot < 0 || slot >= SEARCH_SLOTS || searches[slot].generation != record->generation ||
      searches[slot].next >= searches[slot].entries.size()) {
    dosError = DOS_ERR_NO_MORE_FILES;
    return 0;
  }
  searches[slot].lastUse = ++searchClock;
  const HostEntry& e = searches[slot].entries[searches[slot].next++];
  record->attr = e.attr;
  record->time = e.time;
  record->date = e.date;
  record->size = e.size;
  copyOut(e.dos, record->name, DOS_NAME_BYTES);
  return 1;
}
