/*
 * Translates between three-byte code names and code numbers, and between numbers and their decimal
 * or hex text. One name list is the source of everything: a number is a place in it, and both the
 * sorted list and the hash table are derived from it at compile time. codeNumber goes through the
 * hash table, codeNumberBySearch through the sorted list, and codeName indexes the name list
 * directly. The opening codes at the end are a ready-made byte string.
 */
#include "modules/common/codes.h"

#include <algorithm>

namespace {

// The code names in number order: entry i is code number i + 1.
constexpr char CODE_NAMES[CODE_COUNT][CODE_NAME_LENGTH + 1] = {
    "TAB", "HNL", "SNL", "HNP", "SNP", "NOP", "BRJ", "ERJ", "ECT", "EAT", "TMS", "CPG", "BCM",
    "ECM", "TRM", "WOY", "WON", "ELP", "FN ", "BRL", "ERL", "BSO", "ESO", "BUL", "EUL", "BRV",
    "ERV", "TOC", "OVS", "CHW", "EGT", "EBT", "BBT", "BHP", "EHP", "HSP", "DST", "STE", "DTL",
    "TLE", "DGT", "MCC", "BMM", "EMM", "HHC", "HHL", "HHP", "SHC", "SHL", "SHP", "ETL", "ETP",
    "SPS", "SBS", "HLU", "HLD", "RSM", "RSP", "LMR", "CTX", "AFR", "RHZ", "SPP", "SPN", "PCP",
    "STB", "CEP", "SPF", "STM", "OEM", "STP", "SPC", "SFL", "HF1", "FTN", "EFT", "SFN", "AHL",
    "LPI", "SXT", "DMC", "SAC", "SLR", "SUM", "SFB", "EOP", "DC ", "ETM", "INV", "LRT", "EXC",
    "PND", "PGN", "BMT", "EMT", "DMT", "DIM", "DTF", "BKP", "HEX", "HFX", "BDP", "FIC", "ALP",
    "PHS", "PHR", "NBR", "RBC", "VRI", "CLS", "DFL", "DMS", "FM ", "HM ", "CMT", "SBP", "OPN",
    "RPT", "RVR", "SVR", "MJS", "WWW", "PPA", "DSR", "HF2", "WHP", "SOD", "EOD", "ITO", "ITF",
    "IGR", "PCD", "ITR", "TBT", "PWV", "PDV", "MMH", "RUL", "DTB", "BDU", "EDU", "DFT", "IND",
    "SPW", "BSP", "ESP", "PMN", "PMU", "PPN", "PLN", "BPD", "LND", "UFT", "ULD", "SRS", "EPS",
    "EBS", "OPL", "SPR", "CFF", "BUP", "EUP", "VWH", "UCS", "SPO", "BCR", "ECR", "HFD", "FNI",
    "FNT", "SFT", "EFN", "IDV", "IWV", "WHF", "MG0", "MG1", "MG2", "MG3", "MG4", "MG5", "MG6",
    "MG7", "MG8", "MG9", "MGA", "MGB", "MGC", "MGD", "SPI", "SOE", "MTF", "BAR", "EAR", "OFH",
    "MGE", "CPP", "EPP", "DBU", "FNP", "DCA", "VWI", "RFT", "BTO", "BCU", "ECU", "BCS", "ECS",
    "MSD", "PSB", "RMI", "IPS", "NLN", "PNP", "SMR", "OLM", "SRT", "PNT", "FNA", "NMM", "TOA",
    "SLN", "NTB", "CDS", "SCB", "HCB", "ECG", "WPH", "XYW", "WS4", "BFL", "EFL", "BCL", "ECL",
    "BPA", "EPA", "SSI", "PBC", "PGW", "DIF", "DID",
};

// Compares as unsigned bytes, so the order does not depend on whether char is signed. Sorting and
// the halving search must both use this order, or the search would miss names.
constexpr int compareNames(const char *a, const char *b) {
  for (int i = 0; i < CODE_NAME_LENGTH; i++) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

constexpr std::array<CodeEntry, CODE_COUNT> sortByName() {
  std::array<CodeEntry, CODE_COUNT> list{};
  for (int i = 0; i < CODE_COUNT; i++) {
    for (int k = 0; k <= CODE_NAME_LENGTH; k++) list[i].name[k] = CODE_NAMES[i][k];
    list[i].number = i + 1;
  }
  std::sort(list.begin(), list.end(), [](const CodeEntry &a, const CodeEntry &b) {
    return compareNames(a.name, b.name) < 0;
  });
  return list;
}

constexpr std::array<CodeEntry, CODE_COUNT> SORTED = sortByName();

// Equal names would be neighbours after sorting, so comparing neighbours is enough to prove each
// name unique. Two places left unfilled in the list would also fail here, as two empty names.
constexpr bool strictlySorted() {
  for (int i = 1; i < CODE_COUNT; i++)
    if (compareNames(SORTED[i - 1].name, SORTED[i].name) >= 0) return false;
  return true;
}
static_assert(strictlySorted(), "code names must be unique");
// Inserting or removing a name renumbers all that follow it. These checks tie a few constants to
// their places in the list, including names whose third byte is a blank.
static_assert(CODE_NAMES[CODE_DID - 1][0] == 'D' && CODE_NAMES[CODE_DID - 1][2] == 'D');
static_assert(CODE_NAMES[CODE_FN - 1][2] == ' ' && CODE_NAMES[CODE_HM - 1][2] == ' ');

// In front of the halving search: a table of the names by a hash of their
// bytes (open addressing), built at compile time, so that the codes of a
// long file are found in a step or two.
constexpr int HASH_SLOTS = 1024;

// The slot where probing starts. For "TAB" (84, 65, 66) the sum is 84756 + 2015 + 66 = 86837, and
// modulo 1024 that is slot 821.
constexpr int nameHash(uint8_t a, uint8_t b, uint8_t c) {
  return static_cast<int>((a * 1009u + b * 31u + c) % HASH_SLOTS);
}

// A name's three bytes packed in one word, with a bit above them so that no
// name packs to 0, the mark of an empty slot.
constexpr uint32_t nameKey(uint8_t a, uint8_t b, uint8_t c) {
  // Each byte has its own eight bits, so equal keys mean equal names: "TAB" packs to 0x1424154.
  return 0x1000000u | static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 |
         static_cast<uint32_t>(c) << 16;
}

struct HashSlot {
  uint32_t key;  // 0: empty
  int16_t number;
};

constexpr std::array<HashSlot, HASH_SLOTS> buildHash() {
  std::array<HashSlot, HASH_SLOTS> slots{};
  for (int n = 1; n <= CODE_COUNT; n++) {
    const char *name = CODE_NAMES[n - 1];
    auto a = static_cast<uint8_t>(name[0]), b = static_cast<uint8_t>(name[1]),
         c = static_cast<uint8_t>(name[2]);
    // On a collision the name moves to the next free slot, wrapping at the end. The list is far
    // shorter than HASH_SLOTS, so a free slot is always found and some stay empty.
    int at = nameHash(a, b, c);
    while (slots[at].key != 0) at = (at + 1) % HASH_SLOTS;
    slots[at] = {nameKey(a, b, c), static_cast<int16_t>(n)};
  }
  return slots;
}

constexpr std::array<HashSlot, HASH_SLOTS> HASHED = buildHash();

}  // namespace

const std::array<CodeEntry, CODE_COUNT> codesByName = SORTED;

// Must probe in the same way as buildHash. An empty slot proves the name absent, because buildHash
// would have used it. Case and blanks count: "FN " is found only with its blank.
int codeNumber(const uint8_t *name) {
  uint32_t key = nameKey(name[0], name[1], name[2]);
  for (int at = nameHash(name[0], name[1], name[2]); HASHED[at].key != 0;
       at = (at + 1) % HASH_SLOTS)
    if (HASHED[at].key == key) return HASHED[at].number;
  return CODE_UNKNOWN;
}

// Gives the same answers as codeNumber, by halving the sorted list; low passes high when the name
// is absent.
int codeNumberBySearch(const uint8_t *name) {
  const char text[CODE_NAME_LENGTH] = {static_cast<char>(name[0]), static_cast<char>(name[1]),
                                       static_cast<char>(name[2])};
  int low = 0;
  int high = CODE_COUNT - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int order = compareNames(text, codesByName[middle].name);
    if (order == 0) return codesByName[middle].number;
    if (order < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return CODE_UNKNOWN;
}

const char *codeName(int number) {
  if (number < 1 || number > CODE_COUNT) return "~~~";
  return CODE_NAMES[number - 1];
}

// Stops at the first byte that is not a digit; an empty text or a lone sign gives 0.
int parseDecimal(const uint8_t *text, int length) {
  int i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    i++;
  }
  uint32_t value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; i++)
    value = addDecimalDigit(value, text[i]);
  return negative ? -static_cast<int>(value) : static_cast<int>(value);
}

// Expects 0-9 or upper-case A-F and checks nothing: 'A' is 0x41, less 0x37 gives 10.
int hexDigitValue(uint8_t c) { return c < 0x40 ? c - 0x30 : c - 0x37; }

uint8_t parseHexByte(uint8_t high, uint8_t low) {
  return static_cast<uint8_t>(hexDigitValue(high) * 16 + hexDigitValue(low));
}

int formatDecimal(uint8_t *out, int value) {
  uint8_t digits[10];
  int count = 0;
  int n = 0;
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    out[n++] = '-';
    // Negated as unsigned, because 2147483648, the magnitude of the lowest int, does not fit an
    // int.
    magnitude = 0u - magnitude;
  }
  // Digits come out lowest first and are reversed below. The test stands at the end so that 0
  // still yields one digit.
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) out[n++] = digits[--count];
  return n;
}

// Only the low eight bits are shown: 300 (0x12C) comes out as "2C".
void formatHexByte(uint8_t *out, int value) {
  static const char HEX_DIGITS[] = "0123456789ABCDEF";
  out[0] = static_cast<uint8_t>(HEX_DIGITS[(value >> 4) & 0x0F]);
  out[1] = static_cast<uint8_t>(HEX_DIGITS[value & 0x0F]);
}

// These stay separate literals because a hex escape takes in every hex digit behind it: written as
// one literal, the D of "DID" would join \x1d.
#define US "\x1f"
#define OPEN "\x1b\x1d"
#define CLOSE "\x1e"
// STB takes six of these groups, one more "00" and nine values spelled out: 40 parameters.
#define ZERO5 "00" US "00" US "00" US "00" US "00" US

// The string literal holds a trailing NUL that is not part of the codes.
const uint8_t openingCodes[] = OPEN
    "DID"
    "12" US CLOSE OPEN
    "RSM"
    "00" US "00" US "10" US "74" US CLOSE OPEN "STB" ZERO5 ZERO5 ZERO5 ZERO5 "04" US "21" US "08" US
    "42" US "10" US "84" US "21" US "08" US "40" US ZERO5 ZERO5 "00" US CLOSE;

#undef US
#undef OPEN
#undef CLOSE
#undef ZERO5

const int openingCodesLength = static_cast<int>(sizeof openingCodes) - 1;
