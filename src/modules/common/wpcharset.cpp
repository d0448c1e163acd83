/*
 * Maps character codes to Unicode by table lookup, and back by binary search in a sorted copy of
 * that table, which the first nonzero reverse lookup builds and later ones share.
 */
#include "modules/common/wpcharset.h"

#include "platform/codepage.h"

namespace {

// Every character 01h-FFh by its Unicode value, sorted, built at first use.
struct Reverse {
  uint32_t unicode;
  uint8_t character;
};

Reverse reverse[255];
bool reverseBuilt = false;

void buildReverse() {
  int n = 0;
  for (int c = 1; c < 256; c++) {
    Reverse r = {CP437_UNICODE[c], static_cast<uint8_t>(c)};
    int i = n++;
    // Insertion sort: larger values move up one place, equal ones keep their code order.
    for (; i > 0 && reverse[i - 1].unicode > r.unicode; i--) reverse[i] = reverse[i - 1];
    reverse[i] = r;
  }
  reverseBuilt = true;
}

}  // namespace

uint32_t wpExtendedUnicode(uint8_t c) { return c == 0 ? 0 : CP437_UNICODE[c]; }

int wpExtendedFromUnicode(uint32_t u, uint8_t *c) {
  // Zero has no entry in the sorted table.
  if (u == 0) {
    *c = 0;
    return 1;
  }
  if (!reverseBuilt) buildReverse();
  int low = 0, high = 254;
  while (low <= high) {
    int mid = (low + high) / 2;
    if (reverse[mid].unicode == u) {
      *c = reverse[mid].character;
      return 1;
    }
    if (reverse[mid].unicode < u)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return 0;
}
