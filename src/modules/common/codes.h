// The intermediate document file shared by every translator module: the
// control bytes, the 241 code names with their numbers, and the pure helpers
// that read and format code parameters. Streaming a code into or out of a
// module's files is in modules/common/codeio.h.
#pragma once

#include <array>
#include <cstdint>

// Control bytes of the format. A code is ESC GS, three name bytes, its
// parameters (each ended by US, except after HEX and WWW), then RS.
constexpr uint8_t CTL_ESC = 0x1B;
constexpr uint8_t CTL_GS = 0x1D;
constexpr uint8_t CTL_RS = 0x1E;
constexpr uint8_t CTL_US = 0x1F;

constexpr int CODE_COUNT = 241;
constexpr int CODE_NAME_LENGTH = 3;
constexpr int CODE_UNKNOWN = -1;

// Code numbers: the modules key their handler tables and skip lists by them.
// The two-letter names are stored blank-padded ("FN ", "DC ", "FM ", "HM ").
enum CodeNumber : int {
  CODE_TAB = 1,
  CODE_HNL = 2,
  CODE_SNL = 3,
  CODE_HNP = 4,
  CODE_SNP = 5,
  CODE_NOP = 6,
  CODE_BRJ = 7,
  CODE_ERJ = 8,
  CODE_ECT = 9,
  CODE_EAT = 10,
  CODE_TMS = 11,
  CODE_CPG = 12,
  CODE_BCM = 13,
  CODE_ECM = 14,
  CODE_TRM = 15,
  CODE_WOY = 16,
  CODE_WON = 17,
  CODE_ELP = 18,
  CODE_FN = 19,
  CODE_BRL = 20,
  CODE_ERL = 21,
  CODE_BSO = 22,
  CODE_ESO = 23,
  CODE_BUL = 24,
  CODE_EUL = 25,
  CODE_BRV = 26,
  CODE_ERV = 27,
  CODE_TOC = 28,
  CODE_OVS = 29,
  CODE_CHW = 30,
  CODE_EGT = 31,
  CODE_EBT = 32,
  CODE_BBT = 33,
  CODE_BHP = 34,
  CODE_EHP = 35,
  CODE_HSP = 36,
  CODE_DST = 37,
  CODE_STE = 38,
  CODE_DTL = 39,
  CODE_TLE = 40,
  CODE_DGT = 41,
  CODE_MCC = 42,
  CODE_BMM = 43,
  CODE_EMM = 44,
  CODE_HHC = 45,
  CODE_HHL = 46,
  CODE_HHP = 47,
  CODE_SHC = 48,
  CODE_SHL = 49,
  CODE_SHP = 50,
  CODE_ETL = 51,
  CODE_ETP = 52,
  CODE_SPS = 53,
  CODE_SBS = 54,
  CODE_HLU = 55,
  CODE_HLD = 56,
  CODE_RSM = 57,
  CODE_RSP = 58,
  CODE_LMR = 59,
  CODE_CTX = 60,
  CODE_AFR = 61,
  CODE_RHZ = 62,
  CODE_SPP = 63,
  CODE_SPN = 64,
  CODE_PCP = 65,
  CODE_STB = 66,
  CODE_CEP = 67,
  CODE_SPF = 68,
  CODE_STM = 69,
  CODE_OEM = 70,
  CODE_STP = 71,
  CODE_SPC = 72,
  CODE_SFL = 73,
  CODE_HF1 = 74,
  CODE_FTN = 75,
  CODE_EFT = 76,
  CODE_SFN = 77,
  CODE_AHL = 78,
  CODE_LPI = 79,
  CODE_SXT = 80,
  CODE_DMC = 81,
  CODE_SAC = 82,
  CODE_SLR = 83,
  CODE_SUM = 84,
  CODE_SFB = 85,
  CODE_EOP = 86,
  CODE_DC = 87,
  CODE_ETM = 88,
  CODE_INV = 89,
  CODE_LRT = 90,
  CODE_EXC = 91,
  CODE_PND = 92,
  CODE_PGN = 93,
  CODE_BMT = 94,
  CODE_EMT = 95,
  CODE_DMT = 96,
  CODE_DIM = 97,
  CODE_DTF = 98,
  CODE_BKP = 99,
  CODE_HEX = 100,
  CODE_HFX = 101,
  CODE_BDP = 102,
  CODE_FIC = 103,
  CODE_ALP = 104,
  CODE_PHS = 105,
  CODE_PHR = 106,
  CODE_NBR = 107,
  CODE_RBC = 108,
  CODE_VRI = 109,
  CODE_CLS = 110,
  CODE_DFL = 111,
  CODE_DMS = 112,
  CODE_FM = 113,
  CODE_HM = 114,
  CODE_CMT = 115,
  CODE_SBP = 116,
  CODE_OPN = 117,
  CODE_RPT = 118,
  CODE_RVR = 119,
  CODE_SVR = 120,
  CODE_MJS = 121,
  CODE_WWW = 122,
  CODE_PPA = 123,
  CODE_DSR = 124,
  CODE_HF2 = 125,
  CODE_WHP = 126,
  CODE_SOD = 127,
  CODE_EOD = 128,
  CODE_ITO = 129,
  CODE_ITF = 130,
  CODE_IGR = 131,
  CODE_PCD = 132,
  CODE_ITR = 133,
  CODE_TBT = 134,
  CODE_PWV = 135,
  CODE_PDV = 136,
  CODE_MMH = 137,
  CODE_RUL = 138,
  CODE_DTB = 139,
  CODE_BDU = 140,
  CODE_EDU = 141,
  CODE_DFT = 142,
  CODE_IND = 143,
  CODE_SPW = 144,
  CODE_BSP = 145,
  CODE_ESP = 146,
  CODE_PMN = 147,
  CODE_PMU = 148,
  CODE_PPN = 149,
  CODE_PLN = 150,
  CODE_BPD = 151,
  CODE_LND = 152,
  CODE_UFT = 153,
  CODE_ULD = 154,
  CODE_SRS = 155,
  CODE_EPS = 156,
  CODE_EBS = 157,
  CODE_OPL = 158,
  CODE_SPR = 159,
  CODE_CFF = 160,
  CODE_BUP = 161,
  CODE_EUP = 162,
  CODE_VWH = 163,
  CODE_UCS = 164,
  CODE_SPO = 165,
  CODE_BCR = 166,
  CODE_ECR = 167,
  CODE_HFD = 168,
  CODE_FNI = 169,
  CODE_FNT = 170,
  CODE_SFT = 171,
  CODE_EFN = 172,
  CODE_IDV = 173,
  CODE_IWV = 174,
  CODE_WHF = 175,
  CODE_MG0 = 176,
  CODE_MG1 = 177,
  CODE_MG2 = 178,
  CODE_MG3 = 179,
  CODE_MG4 = 180,
  CODE_MG5 = 181,
  CODE_MG6 = 182,
  CODE_MG7 = 183,
  CODE_MG8 = 184,
  CODE_MG9 = 185,
  CODE_MGA = 186,
  CODE_MGB = 187,
  CODE_MGC = 188,
  CODE_MGD = 189,
  CODE_SPI = 190,
  CODE_SOE = 191,
  CODE_MTF = 192,
  CODE_BAR = 193,
  CODE_EAR = 194,
  CODE_OFH = 195,
  CODE_MGE = 196,
  CODE_CPP = 197,
  CODE_EPP = 198,
  CODE_DBU = 199,
  CODE_FNP = 200,
  CODE_DCA = 201,
  CODE_VWI = 202,
  CODE_RFT = 203,
  CODE_BTO = 204,
  CODE_BCU = 205,
  CODE_ECU = 206,
  CODE_BCS = 207,
  CODE_ECS = 208,
  CODE_MSD = 209,
  CODE_PSB = 210,
  CODE_RMI = 211,
  CODE_IPS = 212,
  CODE_NLN = 213,
  CODE_PNP = 214,
  CODE_SMR = 215,
  CODE_OLM = 216,
  CODE_SRT = 217,
  CODE_PNT = 218,
  CODE_FNA = 219,
  CODE_NMM = 220,
  CODE_TOA = 221,
  CODE_SLN = 222,
  CODE_NTB = 223,
  CODE_CDS = 224,
  CODE_SCB = 225,
  CODE_HCB = 226,
  CODE_ECG = 227,
  CODE_WPH = 228,
  CODE_XYW = 229,
  CODE_WS4 = 230,
  CODE_BFL = 231,
  CODE_EFL = 232,
  CODE_BCL = 233,
  CODE_ECL = 234,
  CODE_BPA = 235,
  CODE_EPA = 236,
  CODE_SSI = 237,
  CODE_PBC = 238,
  CODE_PGW = 239,
  CODE_DIF = 240,
  CODE_DID = 241,
};

// The UCS value 0: the character 00h of a PC character set, which the PC
// shows as a blank. A text writer writes a blank for it; a WordPerfect
// writer puts 00h back.
constexpr int UCS_BLANK_NUL = 0;

// One code name (three bytes plus NUL) with its number.
struct CodeEntry {
  char name[CODE_NAME_LENGTH + 1];
  int number;
};

// The list sorted by name in byte order (blank-padded names included).
extern const std::array<CodeEntry, CODE_COUNT> codesByName;

// Number of the code whose name is exactly the three bytes at name (halving
// search); CODE_UNKNOWN (-1) when they name no code.
int codeNumber(const uint8_t *name);
// The same by the halving search of the sorted list alone (codeNumber finds
// the name through a hash table first; the two always agree).
int codeNumberBySearch(const uint8_t *name);

// Name of code number (three characters and NUL); "~~~" when number is not
// a code number.
const char *codeName(int number);

// Decimal parameters are read within -DECIMAL_LIMIT..DECIMAL_LIMIT: a longer
// number stops at the limit, so that no reader's arithmetic on a value can
// overflow. The limit holds every value the format carries (bytes, columns,
// Unicode values).
constexpr uint32_t DECIMAL_LIMIT = 99999999;

// The magnitude after one more decimal digit, held at DECIMAL_LIMIT.
inline uint32_t addDecimalDigit(uint32_t magnitude, uint8_t digit) {
  magnitude = magnitude * 10 + (digit - '0');
  return magnitude > DECIMAL_LIMIT ? DECIMAL_LIMIT : magnitude;
}

// Value of a decimal parameter: an optional "+" or "-", then digits up to the
// first byte that is not a digit or the end of the length bytes. No digits
// give 0. Within the limit the low eight bits of the result are those of the
// written number; a longer number gives the limit (with its sign).
int parseDecimal(const uint8_t *text, int length);

// Value of one hex digit as readers of the format take it: a byte below 0x40
// counts as a decimal digit (byte - 0x30), any other as an upper-case hex
// letter (byte - 0x37). Out-of-range bytes give out-of-range values.
int hexDigitValue(uint8_t c);

// The byte carried by two hex digits (first most significant), low eight bits.
uint8_t parseHexByte(uint8_t high, uint8_t low);

// Writes value as decimal digits without leading zeros ("0" for zero, a
// leading "-" for negatives) into out (room for 11 bytes); returns the count.
int formatDecimal(uint8_t *out, int value);

// Writes the low eight bits of value as two upper-case hex digits into out.
void formatHexByte(uint8_t *out, int value);

// The three codes a FROM module of this system writes first: DID 12, RSM with
// the margins 0, 0, 10, 74 and STB with the default tab map.
extern const uint8_t openingCodes[];
extern const int openingCodesLength;
