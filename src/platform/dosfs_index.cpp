// The name index of the DOS file services: for a few recently used host
// directories, their entries in sorted host order with their DOS names, and
// three orders over them (by DOS name, by host name, by host name in any
// case), so that a name or an alias resolves without reading the directory.
//
// An index is used only while it cannot be stale. Every use compares the
// directory's device, inode, modification and change times (nanoseconds)
// with the ones read before the index was built; any entry made, removed or
// renamed sets them anew. A file system may give two changes within one
// clock tick (or one timestamp step, 2 s on FAT) the same time, so an index
// counts only when the directory had been unchanged for INDEX_SETTLE_SECONDS
// when it was built: a later change then gets a later time. A directory that
// changed more recently, or that holds symbolic links (whose targets can
// come and go, and with them the entries and aliases, while the directory
// stays as it was), is read each time as before.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_private.h"

using namespace dosfs_private;

namespace {

constexpr int INDEX_SLOTS = 4;

struct DirIndex {
  std::string dir;  // "" when the slot is free
  dev_t dev;
  ino_t ino;
  struct timespec mtime, ctime;
  int usable;  // 0: the directory is read each time (links)
  uint32_t lastUse;
  std::vector<HostEntry> entries;  // sorted by host name, DOS names filled
  std::vector<int> byDos;          // entry numbers sorted by DOS name
  std::vector<int> byFolded;       // by host name in any case, then number
};

DirIndex indexes[INDEX_SLOTS];
uint32_t indexClock = 0;

int sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int sameState(const DirIndex& x, const struct stat& st) {
  return x.dev == st.st_dev && x.ino == st.st_ino && sameTime(x.mtime, st.st_mtim) &&
         sameTime(x.ctime, st.st_ctim);
}

// 1 if the directory has not changed for INDEX_SETTLE_SECONDS by the clock now.
int settled(const struct stat& st) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const struct timespec& last =
      st.st_ctim.tv_sec > st.st_mtim.tv_sec ||
              (st.st_ctim.tv_sec == st.st_mtim.tv_sec && st.st_ctim.tv_nsec > st.st_mtim.tv_nsec)
          ? st.st_ctim
          : st.st_mtim;
  return now.tv_sec - last.tv_sec > INDEX_SETTLE_SECONDS ||
         (now.tv_sec - last.tv_sec == INDEX_SETTLE_SECONDS && now.tv_nsec > last.tv_nsec);
}

// The slot to fill: the one of dir, else a free one, else the one used longest ago.
DirIndex* slotFor(const std::string& dir) {
  DirIndex* best = &indexes[0];
  for (DirIndex& x : indexes) {
    if (x.dir == dir) return &x;
    if (x.dir.empty())
      best = &x;
    else if (!best->dir.empty() && x.lastUse < best->lastUse)
      best = &x;
  }
  return best;
}

// Reads dir into the slot; the slot stays free when the directory cannot be
// read, changes while it is read, or changed too recently to be trusted.
void build(DirIndex* x, const std::string& dir, const struct stat& before) {
  *x = DirIndex{};
  std::vector<HostEntry> entries;
  int links = 0;
  if (!listDirectory(dir, 0, &entries, &links)) return;
  struct stat after;
  if (stat(dir.c_str(), &after) != 0) return;
  x->dev = before.st_dev;
  x->ino = before.st_ino;
  x->mtime = before.st_mtim;
  x->ctime = before.st_ctim;
  if (!sameState(*x, after)) return;
  x->dir = dir;
  x->usable = !links;
  if (!x->usable) return;
  x->entries = std::move(entries);
  const std::vector<HostEntry>& e = x->entries;
  for (size_t i = 0; i < e.size(); ++i) x->byDos.push_back(static_cast<int>(i));
  x->byFolded = x->byDos;
  std::sort(x->byDos.begin(), x->byDos.end(),
            [&](int a, int b) { return e[a].dos < e[b].dos || (e[a].dos == e[b].dos && a < b); });
  std::sort(x->byFolded.begin(), x->byFolded.end(), [&](int a, int b) {
    int c = strcasecmp(e[a].host.c_str(), e[b].host.c_str());
    return c < 0 || (c == 0 && a < b);
  });
}

// The index of dir when one can be trusted, built if need be; null when the
// directory must be read instead.
const DirIndex* trustedIndex(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  DirIndex* x = slotFor(dir);
  if (x->dir != dir || !sameState(*x, st)) {
    if (!settled(st)) return nullptr;
    build(x, dir, st);
    if (x->dir.empty()) return nullptr;
  }
  x->lastUse = ++indexClock;
  return x->usable ? x : nullptr;
}

}  // namespace

uint32_t dosfs_private::indexAnswers = 0;

int dosfs_private::indexLookup(const std::string& dir, const std::string& name, int hostForm,
                               HostEntry* entry) {
  const DirIndex* x = trustedIndex(dir);
  if (!x) return -1;
  const std::vector<HostEntry>& e = x->entries;
  int found = -1;
  if (!hostForm) {
    std::string key = dosKey(name);
    auto at = std::partition_point(x->byDos.begin(), x->byDos.end(),
                                   [&](int i) { return e[i].dos < key; });
    if (at != x->byDos.end() && e[*at].dos == key) found = *at;
  }
  if (found < 0) {
    auto at =
        std::partition_point(e.begin(), e.end(), [&](const HostEntry& h) { return h.host < name; });
    if (at != e.end() && at->host == name) found = static_cast<int>(at - e.begin());
  }
  if (found < 0 && !hostForm) {
    auto at = std::partition_point(x->byFolded.begin(), x->byFolded.end(), [&](int i) {
      return strcasecmp(e[i].host.c_str(), name.c_str()) < 0;
    });
    if (at != x->byFolded.end() && strcasecmp(e[*at].host.c_str(), name.c_str()) == 0) found = *at;
  }
  ++indexAnswers;
  if (found < 0) return 0;
  *entry = e[found];
  return 1;
}

void dosfs_private::dropIndexes() {
  for (DirIndex& x : indexes) x = DirIndex{};
}
