/*
 * Gives the WordPerfect 3.0 reader one 256-entry table that tells it, for a function byte, which
 * intermediate code to write and how to read the bytes after it. Four lists of rows are merged
 * into the table at compile time, so it needs no setup call and assertions can check it during the
 * build. The reader indexes the result with the byte itself; a byte that no row names keeps its
 * zeroed entry, which sends it to the HEX code path.
 */
#include "modules/wp3read/functions.h"

#include <array>

#include "modules/common/codes.h"

namespace {

struct FunctionByte {
  uint8_t byte;
  int code;
};

struct RuleByte {
  uint8_t byte;
  // Not the final word in two rows: 0xA9 has 0 because the reader writes "-" for it, and for 0xD1
  // the reader picks HF1 or HF2 from the first parameter byte.
  int code;
  Wp3rRule rule;
  int closing;
};

// Single-byte functions, written as the code alone.
constexpr FunctionByte SINGLE_BYTE[] = {
    {0x03, CODE_MG5}, {0x05, CODE_MG8}, {0x09, CODE_TAB}, {0x0A, CODE_HNL}, {0x0B, CODE_SNP},
    {0x0C, CODE_HNP}, {0x0D, CODE_SNL}, {0x0E, CODE_MG1}, {0x11, CODE_MGA}, {0x12, CODE_MGB},
    {0x13, CODE_MGC}, {0x14, CODE_MG2}, {0x15, CODE_MG4}, {0x80, CODE_NOP}, {0x81, CODE_BRJ},
    {0x82, CODE_ERJ}, {0x83, CODE_ECT}, {0x84, CODE_EAT}, {0x85, CODE_TMS}, {0x86, CODE_CPG},
    {0x87, CODE_BCM}, {0x88, CODE_ECM}, {0x89, CODE_TRM}, {0x8A, CODE_WOY}, {0x8B, CODE_WON},
    {0x8C, CODE_ELP}, {0x8D, CODE_FN},  {0x90, CODE_BRL}, {0x91, CODE_ERL}, {0x92, CODE_BSO},
    {0x93, CODE_ESO}, {0x94, CODE_BUL}, {0x95, CODE_EUL}, {0x96, CODE_BRV}, {0x97, CODE_ERV},
    {0x98, CODE_TOC}, {0x99, CODE_OVS}, {0x9A, CODE_CHW}, {0x9B, CODE_EGT}, {0x9C, CODE_EBT},
    {0x9D, CODE_BBT}, {0x9E, CODE_EHP}, {0x9F, CODE_BHP}, {0xA0, CODE_HSP}, {0xA1, CODE_DST},
    {0xA2, CODE_STE}, {0xA3, CODE_DTL}, {0xA4, CODE_TLE}, {0xA5, CODE_DGT}, {0xA6, CODE_MCC},
    {0xA7, CODE_BMM}, {0xA8, CODE_EMM}, {0xAA, CODE_HHL}, {0xAB, CODE_HHP}, {0xAC, CODE_SHC},
    {0xAD, CODE_SHL}, {0xAE, CODE_SHP}, {0xAF, CODE_ETL}, {0xB0, CODE_ETP}, {0xBE, CODE_HLU},
    {0xBF, CODE_HLD},
};

// Multi-byte functions whose parameter bytes become decimal numbers.
constexpr FunctionByte DECIMAL_LIST[] = {
    {0xC0, CODE_RSM}, {0xC1, CODE_RSP}, {0xC2, CODE_LMR}, {0xC3, CODE_CTX}, {0xC4, CODE_AFR},
    {0xC5, CODE_RHZ}, {0xC6, CODE_SPP}, {0xC7, CODE_SPN}, {0xC8, CODE_PCP}, {0xCB, CODE_SPF},
    {0xCC, CODE_STM}, {0xCD, CODE_ETM}, {0xD3, CODE_SFN}, {0xD4, CODE_AHL}, {0xD5, CODE_LPI},
    {0xD6, CODE_SXT}, {0xD9, CODE_SLR}, {0xDA, CODE_SUM}, {0xDB, CODE_SFB}, {0xDC, CODE_EOP},
    {0xDD, CODE_DC},  {0xDE, CODE_ETM}, {0xDF, CODE_INV},
};

// Multi-byte functions whose parameter bytes become hex bytes.
constexpr FunctionByte HEX_LIST[] = {
    {0xC9, CODE_STB},
    {0xCF, CODE_SPC},
    {0xD7, CODE_DMC},
    {0xD8, CODE_SAC},
};

// Functions with their own rule.
constexpr RuleByte OWN_RULE[] = {
    {0x06, CODE_MG0, WP3R_MERGE_NAME, 0},
    {0x07, CODE_MG9, WP3R_MERGE_TEXT, 0},
    {0x0F, CODE_MG6, WP3R_MERGE_TEXT, 0},
    {0x10, CODE_MG3, WP3R_MERGE_TEXT, 0},
    {0xA9, 0, WP3R_HYPHEN, 0},
    {0xBC, CODE_SPS, WP3R_SCRIPT, CODE_EPS},
    {0xBD, CODE_SBS, WP3R_SCRIPT, CODE_EBS},
    {0xCA, CODE_CEP, WP3R_HALVED, 0},
    {0xCE, CODE_STP, WP3R_HALVED, 0},
    {0xD0, CODE_SFL, WP3R_SFL, 0},
    {0xD1, CODE_HF1, WP3R_HEADER, CODE_HFX},
    {0xD2, CODE_FTN, WP3R_FOOTNOTE, CODE_EFT},
    {0xE0, CODE_LRT, WP3R_LRT, 0},
};

// Where two entries name the same byte, the first one counts.
constexpr void enter(std::array<Wp3rFunction, 256> &table, uint8_t byte, int code, Wp3rRule rule,
                     int closing) {
  // Tests the rule and not the code, since 0xA9 is a real entry with code 0; this relies on a
  // zeroed table and on WP3R_NO_ENTRY being 0.
  if (table[byte].rule == WP3R_NO_ENTRY) table[byte] = {code, rule, closing};
}

constexpr std::array<Wp3rFunction, 256> buildTable() {
  std::array<Wp3rFunction, 256> table{};
  for (const FunctionByte &f : SINGLE_BYTE) enter(table, f.byte, f.code, WP3R_SINGLE, 0);
  // For example, 0xC0 gets CODE_RSM with WP3R_DECIMAL, so the reader writes the bytes after it as
  // decimal numbers up to the next 0xC0.
  for (const FunctionByte &f : DECIMAL_LIST) enter(table, f.byte, f.code, WP3R_DECIMAL, 0);
  for (const FunctionByte &f : HEX_LIST) enter(table, f.byte, f.code, WP3R_HEX, 0);
  for (const RuleByte &f : OWN_RULE) enter(table, f.byte, f.code, f.rule, f.closing);
  return table;
}

constexpr std::array<Wp3rFunction, 256> TABLE = buildTable();

constexpr int countEntries() {
  int n = 0;
  // A byte named by two rows fills one entry, so the total falls below the number of rows and the
  // assertion on their sum fails.
  for (const Wp3rFunction &f : TABLE) n += f.rule != WP3R_NO_ENTRY;
  return n;
}
// 61 single-byte, 23 decimal, 4 hex and 13 own-rule functions, no byte twice.
static_assert(countEntries() == 61 + 23 + 4 + 13);
static_assert(TABLE[0x20].rule == WP3R_NO_ENTRY && TABLE[0x7F].rule == WP3R_NO_ENTRY);

}  // namespace

// The extern declaration in functions.h gives this const object external linkage; without that
// include the reader could not link to it.
const std::array<Wp3rFunction, 256> wp3rFunctions = TABLE;
