#include "modules/rtfwrite/fonts.h"

#include <cstring>

#include "modules/common/codes.h"
#include "modules/common/codescan.h"
#include "platform/modfile.h"

namespace {

constexpr int SCAN_BLOCK = 1 << 16;
constexpr uint8_t SFT_START[5] = {CTL_ESC, CTL_GS, 'S', 'F', 'T'};

struct Font {
  uint8_t name[SCAN_TEXT];
  int length;
};

Font fonts[RTFW_MAX_FONTS];
int fontCount = 0;

void keepFont(const uint8_t *name, int length) {
  if (length == 0 || rtfwFontNumber(name, length) != 0 || fontCount == RTFW_MAX_FONTS) return;
  std::memcpy(fonts[fontCount].name, name, static_cast<size_t>(length));
  fonts[fontCount].length = length;
  fontCount++;
}

// Matching runs across blocks: matched counts the bytes of SFT_START seen,
// then the name's bytes gather until US or RS.
struct Matcher {
  int matched;
  uint8_t name[SCAN_TEXT];
  int length;
};

void feed(Matcher *m, uint8_t c) {
  if (m->matched < 5) {
    // ESC stands only at the start of SFT_START, so a mismatch falls back to 1 or 0: ESC ESC GS
    // leaves matched at 2.
    m->matched = c == SFT_START[m->matched] ? m->matched + 1 : (c == CTL_ESC ? 1 : 0);
    m->length = 0;
    return;
  }
  if (c == CTL_US || c == CTL_RS || c == CTL_ESC) {
    keepFont(m->name, m->length);
    // An ESC that ends a name may also begin the next code, so it counts as its first byte.
    m->matched = c == CTL_ESC ? 1 : 0;
    return;
  }
  if (m->length < SCAN_TEXT) m->name[m->length++] = c;
}

// The first whole SFT_START in [at, end), or null. Found by its "F", the
// rarest of its bytes in a document, so that memchr passes over the rest.
const uint8_t *findStart(const uint8_t *at, const uint8_t *end) {
  const uint8_t *p = at + 3;
  while (end - p >= 2) {
    p = static_cast<const uint8_t *>(std::memchr(p, 'F', static_cast<size_t>(end - 1 - p)));
    if (p == nullptr) return nullptr;
    if (p[-3] == CTL_ESC && p[-2] == CTL_GS && p[-1] == 'S' && p[1] == 'T') return p - 3;
    p++;
  }
  return nullptr;
}

}  // namespace

void rtfwGatherFonts(const char *hostPath) {
  fontCount = 0;
  int handle = modFileOpenRead(hostPath);
  if (handle == MODFILE_NONE) return;
  static uint8_t block[SCAN_BLOCK];
  Matcher m{};
  long n;
  while ((n = modFileRead(handle, block, SCAN_BLOCK)) > 0) {
    const uint8_t *at = block;
    const uint8_t *end = block + n;
    while (at < end) {
      if (m.matched == 0) {
        // The next whole start in the block; else only its last bytes can
        // begin one that the next block ends.
        const uint8_t *found = findStart(at, end);
        if (found == nullptr) {
          at = end - at > 4 ? end - 4 : at;
          while (at < end) feed(&m, *at++);
          break;
        }
        at = found;
      }
      feed(&m, *at++);
    }
  }
  modFileClose(handle);
}

int rtfwFontCount() { return fontCount; }

// index is not checked and must be below rtfwFontCount(); no null is added after the name, so
// callers need *length.
const uint8_t *rtfwFontName(int index, int *length) {
  *length = fonts[index].length;
  return fonts[index].name;
}

int rtfwFontNumber(const uint8_t *name, int length) {
  for (int i = 0; i < fontCount; i++)
    if (fonts[i].length == length &&
        std::memcmp(fonts[i].name, name, static_cast<size_t>(length)) == 0)
      return i + 1;
  return 0;
}
