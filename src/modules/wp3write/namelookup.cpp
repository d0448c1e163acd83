#include "modules/wp3write/namelookup.h"

#include <array>

#include "modules/common/codeio.h"
#include "modules/common/codes.h"

namespace {

// Code names are made of 37 characters: the blank, the digits and the
// capital letters. Each maps to its place in that list; any other byte to
// NOT_IN_NAMES.
constexpr int SYMBOLS = 37;
constexpr uint8_t NOT_IN_NAMES = 0xFF;
constexpr uint8_t NO_CODE = 0;  // code numbers start at 1

constexpr std::array<uint8_t, 256> buildSymbols() {
  std::array<uint8_t, 256> s{};
  for (uint8_t &v : s) v = NOT_IN_NAMES;
  s[' '] = 0;
  for (int c = '0'; c <= '9'; c++) s[c] = static_cast<uint8_t>(1 + c - '0');
  for (int c = 'A'; c <= 'Z'; c++) s[c] = static_cast<uint8_t>(11 + c - 'A');
  return s;
}

constexpr std::array<uint8_t, 256> SYMBOL = buildSymbols();

// Numbers of the names, indexed by the places of their three characters.
struct NameTable {
  uint8_t number[SYMBOLS * SYMBOLS * SYMBOLS];
};

int place(const uint8_t *name) {
  uint8_t a = SYMBOL[name[0]], b = SYMBOL[name[1]], c = SYMBOL[name[2]];
  if (a == NOT_IN_NAMES || b == NOT_IN_NAMES || c == NOT_IN_NAMES) return -1;
  return (a * SYMBOLS + b) * SYMBOLS + c;
}

const NameTable &nameTable() {
  static const NameTable table = [] {
    NameTable t{};
    for (const CodeEntry &e : codesByName) {
      const uint8_t *name = reinterpret_cast<const uint8_t *>(e.name);
      int p = place(name);
      if (p >= 0) t.number[p] = static_cast<uint8_t>(e.number);
    }
    return t;
  }();
  return table;
}

static_assert(CODE_COUNT < 256, "code numbers fit a byte");

}  // namespace

int wp3wCodeNumber(const uint8_t *name) {
  int p = place(name);
  if (p < 0) return CODE_UNKNOWN;
  uint8_t n = nameTable().number[p];
  return n == NO_CODE ? CODE_UNKNOWN : n;
}

int wp3wReadCodeName(uint8_t name[3], int *number) {
  if (!readCodeNameBytes(name)) return 0;
  *number = wp3wCodeNumber(name);
  return 1;
}
