/*
 * Builds, at compile time, the two tables that steer the writer's handling of codes. The short
 * lists above each builder are spread into arrays indexed by code number, so handleCode finds a
 * code's byte and rule by one index instead of a search. It tests the rule first, writes the byte,
 * and then calls the routine for that rule; codes without a rule go to unhandledCode, which
 * consults the skip table. Compile-time checks keep the lists free of repeats and apart from each
 * other, so the order in which they are filled in does not matter.
 */
#include "modules/wp3write/codetable.h"

namespace {

struct CodeByte {
  int code;
  // WP3W_NO_BYTE is -1, so this must stay a signed int: 0 to 255 are real bytes. For the decimal
  // and hex lists the same byte both opens and closes the function.
  int byte;
};

struct CodeRule {
  int code;
  int byte;
  // Must not be WP3W_UNHANDLED, or the entry would count as missing and the total checked below
  // would fall short.
  Wp3wRule rule;
};

// Codes written as their byte alone (any parameters up to RS are skipped).
constexpr CodeByte BYTE_ALONE[] = {
    {CODE_TAB, 0x09},
    {CODE_SNP, 0x0B},
    {CODE_HNP, 0x0C},
    {CODE_OPL, 0x0D},
    {CODE_PHS, 0x20},
    {CODE_NOP, 0x80},
    {CODE_BRJ, 0x81},
    {CODE_ERJ, 0x82},
    {CODE_ECT, 0x83},
    {CODE_EAT, 0x84},
    {CODE_TMS, 0x85},
    {CODE_CPG, 0x86},
    {CODE_BCM, 0x87},
    {CODE_ECM, 0x88},
    {CODE_TRM, 0x89},
    {CODE_WOY, 0x8A},
    {CODE_WON, 0x8B},
    {CODE_ELP, 0x8C},
    {CODE_FN, 0x8D},
    {CODE_BRL, 0x90},
    {CODE_ERL, 0x91},
    {CODE_BSO, 0x92},
    {CODE_ESO, 0x93},
    {CODE_BUL, 0x94},
    {CODE_EUL, 0x95},
    {CODE_BRV, 0x96},
    {CODE_ERV, 0x97},
    {CODE_TOC, 0x98},
    {CODE_OVS, 0x99},
    {CODE_CHW, 0x9A},
    {CODE_EGT, 0x9B},
    {CODE_EBT, 0x9C},
    {CODE_BBT, 0x9D},
    {CODE_BHP, 0x9E},
    {CODE_EHP, 0x9F},
    {CODE_DST, 0xA1},
    {CODE_STE, 0xA2},
    {CODE_DTL, 0xA3},
    {CODE_TLE, 0xA4},
    {CODE_DGT, 0xA5},
    {CODE_MCC, 0xA6},
    {CODE_BMM, 0xA7},
    {CODE_EMM, 0xA8},
    {CODE_HHC, 0xA9},
    {CODE_HHL, 0xAA},
    {CODE_HHP, 0xAB},
    {CODE_SHC, 0xAC},
    {CODE_SHL, 0xAD},
    {CODE_SHP, 0xAE},
    {CODE_ETL, 0xAF},
    {CODE_ETP, 0xB0},
    {CODE_HLU, 0xBE},
    {CODE_HLD, 0xBF},
    {CODE_MG1, 0x0E},
    {CODE_MG2, 0x14},
    {CODE_MG4, 0x15},
    {CODE_MG5, 0x03},
    {CODE_MG8, 0x05},
    {CODE_MGA, 0x11},
    {CODE_MGB, 0x12},
    {CODE_MGC, 0x13},
    {CODE_PGN, 0x02},  // the page number of WordPerfect 4.x header text
    // EPS and EBS write nothing: they only end a super- or subscript run.
    {CODE_EPS, WP3W_NO_BYTE},
    {CODE_EBS, WP3W_NO_BYTE},
};

// Codes whose decimal parameters are written as bytes, then the closing byte.
constexpr CodeByte DECIMAL_LIST[] = {
    {CODE_RSM, 0xC0}, {CODE_RSP, 0xC1}, {CODE_LMR, 0xC2}, {CODE_CTX, 0xC3}, {CODE_AFR, 0xC4},
    {CODE_RHZ, 0xC5}, {CODE_SPP, 0xC6}, {CODE_SPN, 0xC7}, {CODE_PCP, 0xC8}, {CODE_SPF, 0xCB},
    {CODE_STM, 0xCC}, {CODE_SFN, 0xD3}, {CODE_AHL, 0xD4}, {CODE_LPI, 0xD5}, {CODE_SXT, 0xD6},
    {CODE_SLR, 0xD9}, {CODE_SUM, 0xDA}, {CODE_SFB, 0xDB}, {CODE_EOP, 0xDC}, {CODE_ETM, 0xDE},
    {CODE_INV, 0xDF}, {CODE_PCD, 0xDF},
};

// Codes whose hex parameters are written as bytes, then the closing byte.
constexpr CodeByte HEX_LIST[] = {
    {CODE_STB, 0xC9},
    {CODE_SPC, 0xCF},
    {CODE_DMC, 0xD7},
    {CODE_SAC, 0xD8},
};

// Codes with their own rule.
constexpr CodeRule OWN_RULE[] = {
    {CODE_HNL, 0x0A, WP3W_HNL},
    {CODE_SNL, 0x0A, WP3W_SNL},
    {CODE_HSP, WP3W_NO_BYTE, WP3W_SPACE},
    {CODE_NBR, WP3W_NO_BYTE, WP3W_SPACE},
    {CODE_SPS, WP3W_NO_BYTE, WP3W_SCRIPT},
    {CODE_SBS, WP3W_NO_BYTE, WP3W_SCRIPT},
    {CODE_MG0, 0x06, WP3W_MERGE_NAME},
    {CODE_MG3, 0x10, WP3W_MERGE_TEXT},
    {CODE_MG6, 0x0F, WP3W_MERGE_TEXT},
    {CODE_MG9, 0x07, WP3W_MERGE_TEXT},
    {CODE_FTN, WP3W_NO_BYTE, WP3W_FOOTNOTE},
    {CODE_EFT, WP3W_NO_BYTE, WP3W_NOTE_END},
    {CODE_UCS, WP3W_NO_BYTE, WP3W_CHARACTER},
    {CODE_LRT, 0xE0, WP3W_LRT},
    {CODE_SFL, 0xD0, WP3W_SFL},
    {CODE_STP, 0xCE, WP3W_DOUBLED},
    {CODE_CEP, 0xCA, WP3W_DOUBLED},
    {CODE_DC, 0xDD, WP3W_DC},
    {CODE_WWW, WP3W_NO_BYTE, WP3W_RAW},
    {CODE_HF1, WP3W_NO_BYTE, WP3W_HEADER},
    {CODE_HF2, WP3W_NO_BYTE, WP3W_HEADER},
    {CODE_HFX, WP3W_NO_BYTE, WP3W_HEADER_END},
    {CODE_HFD, WP3W_NO_BYTE, WP3W_HEADER_EMPTY},
    {CODE_HEX, WP3W_NO_BYTE, WP3W_HEX_BYTE},
};

// Codes without an entry that are dropped silently, parameters and all.
constexpr int SKIP_LIST[] = {
    CODE_SOD, CODE_EOD, CODE_MMH, CODE_PWV, CODE_PDV, CODE_IWV, CODE_IDV,
    CODE_RUL, CODE_VWH, CODE_VWI, CODE_OFH, CODE_DCA, CODE_RFT, CODE_BTO,
    CODE_MSD, CODE_WPH, CODE_XYW, CODE_WS4, CODE_DIF,
};

constexpr std::array<Wp3wCode, CODE_COUNT + 1> buildCodes() {
  // Zero-filling gives codes without an entry the rule WP3W_UNHANDLED, but also byte 0 rather than
  // WP3W_NO_BYTE, so the rule has to be tested before the byte is used.
  std::array<Wp3wCode, CODE_COUNT + 1> table{};
  for (const CodeByte &c : BYTE_ALONE) table[c.code] = {c.byte, WP3W_BYTE_ALONE};
  for (const CodeByte &c : DECIMAL_LIST) table[c.code] = {c.byte, WP3W_DECIMAL};
  // The rule decides how digits are read: a parameter "10" becomes byte 0x10 here, but 0x0A under
  // WP3W_DECIMAL.
  for (const CodeByte &c : HEX_LIST) table[c.code] = {c.byte, WP3W_HEX};
  // LRT, for example, becomes {0xE0, WP3W_LRT}, and with the numbers 5 and 7 the writer puts out
  // E0 05 07 E0.
  for (const CodeRule &c : OWN_RULE) table[c.code] = {c.byte, c.rule};
  return table;
}

constexpr std::array<bool, CODE_COUNT + 1> buildSkipped() {
  std::array<bool, CODE_COUNT + 1> skipped{};
  for (int code : SKIP_LIST) skipped[code] = true;
  return skipped;
}

constexpr std::array<Wp3wCode, CODE_COUNT + 1> CODES = buildCodes();

constexpr int countHandled() {
  int n = 0;
  for (const Wp3wCode &c : CODES) n += c.rule != WP3W_UNHANDLED;
  return n;
}
// 64 byte-alone codes (EPS and EBS among them), 22 decimal, 4 hex and 24
// own-rule codes, no code twice.
static_assert(sizeof BYTE_ALONE / sizeof BYTE_ALONE[0] == 64);
// A code listed twice fills one slot only, so the count drops below 114 and the build stops.
// Adding a code means raising the matching number here.
static_assert(countHandled() == 64 + 22 + 4 + 24);

// handleCode ignores a skip mark on a handled code, yet footnote and headerStart pass nested FTN,
// HF1 and HF2 to unhandledCode, where such a mark would silence them.
constexpr bool skipListDisjoint() {
  for (int code : SKIP_LIST)
    if (CODES[code].rule != WP3W_UNHANDLED) return false;
  return true;
}
static_assert(skipListDisjoint());

}  // namespace

// A const object at namespace scope is local to its file by default; the extern declaration in the
// header makes this one visible to the writer.
const std::array<Wp3wCode, CODE_COUNT + 1> wp3wCodes = CODES;
const std::array<bool, CODE_COUNT + 1> wp3wSkipped = buildSkipped();
