// Sort orders of the pane tables. Every rule compares a chain of keys; the
// first key that differs decides, so each order is a strict weak ordering
// and the tables can be sorted in place with std::sort (an introsort: a
// quicksort that cannot degrade).
#include "files/sorting.h"

#include <algorithm>
#include <cstring>

#include "core/settings.h"
#include "core/state.h"

namespace {

int sign(long long v) { return (v > 0) - (v < 0); }

// Plain byte comparison of NUL-terminated names (upper case before lower).
int compareNames(const char *a, const char *b) { return sign(std::strcmp(a, b)); }

// Negative when a has the property and b has not: "a before others".
int firstWhen(bool a, bool b) { return a == b ? 0 : (a ? -1 : 1); }

bool isPcDirectory(const PcEntry *e) { return e->attr == ATTR_DIRECTORY; }

// Two files: one without "." first; then by the text from the "." on; then
// by the whole name.
int comparePcExtensions(const PcEntry *a, const PcEntry *b) {
  const char *dotA = std::strchr(a->name, '.');
  const char *dotB = std::strchr(b->name, '.');
  if (int c = firstWhen(dotA == nullptr, dotB == nullptr)) return c;
  if (dotA != nullptr) {
    if (int c = compareNames(dotA, dotB)) return c;
  }
  return compareNames(a->name, b->name);
}

}  // namespace

int comparePcEntries(const PcEntry *a, const PcEntry *b, int order) {
  if (order == SORT_DATE) return sign(static_cast<long long>(a->date) - b->date);
  if (order < SORT_NAME || order > SORT_SIZE) return 0;
  if (int c = firstWhen(isPcDirectory(a), isPcDirectory(b))) return c;
  // Sizes are unsigned: a file of 2 GiB or more sorts after smaller ones.
  if (order == SORT_SIZE) return sign(static_cast<long long>(a->size) - b->size);
  if (order == SORT_EXT && !isPcDirectory(a)) return comparePcExtensions(a, b);
  return compareNames(a->name, b->name);
}

int compareMacEntries(const MacEntry *a, const MacEntry *b, int order) {
  if (order == SORT_DATE) return sign(static_cast<long long>(a->date) - b->date);
  if (order < SORT_NAME || order > SORT_SIZE) return 0;
  if (int c = firstWhen(a->kind == KIND_VOLUME, b->kind == KIND_VOLUME)) return c;
  if (int c = firstWhen(a->kind == KIND_FOLDER, b->kind == KIND_FOLDER)) return c;
  if (order == SORT_SIZE) return sign(static_cast<long long>(a->size) - b->size);
  if (int c = firstWhen(a->name[0] == ':', b->name[0] == ':')) return c;
  return compareNames(a->name, b->name);
}

void sortPcTable(PcEntry *table, int count, int order) {
  if (order < SORT_NAME || order >= SORT_NONE || count < 2) return;
  std::sort(table, table + count, [order](const PcEntry &a, const PcEntry &b) {
    return comparePcEntries(&a, &b, order) < 0;
  });
}

void sortMacTable(MacEntry *table, int count, int order) {
  if (order < SORT_NAME || order >= SORT_NONE || count < 2) return;
  std::sort(table, table + count, [order](const MacEntry &a, const MacEntry &b) {
    return compareMacEntries(&a, &b, order) < 0;
  });
}

void sortPcEntries() { sortPcTable(pcEntries, paneCount[PC_PANE], settings.sortBy); }

void sortMacEntries() { sortMacTable(macEntries, paneCount[MAC_PANE], settings.sortBy); }

void resortPanes() {
  sortPcEntries();
  sortMacEntries();
}
