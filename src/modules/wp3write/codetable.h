// The code table of the WordPerfect 3.0 writer: for each intermediate code
// it can express, the function byte written first (if any) and the rule for
// its parameters; and the skip list of codes dropped without a trace.
#pragma once

#include <array>
#include <cstdint>

#include "modules/common/codes.h"

enum Wp3wRule : uint8_t {
  WP3W_UNHANDLED = 0,  // no entry: skip list, "/PC", exception list or nothing
  WP3W_BYTE_ALONE,     // the byte; parameters up to RS are skipped
  WP3W_DECIMAL,        // decimal parameters as bytes, then the closing byte
  WP3W_HEX,            // hex parameters as bytes, then the closing byte
  WP3W_HNL,            // hard return
  WP3W_SNL,            // soft return, taking back the blanks before it
  WP3W_SPACE,          // HSP, NBR: 0xA0 after ".", else a blank
  WP3W_SCRIPT,         // SPS, SBS: every character of the run after 0xBC or 0xBD
  WP3W_MERGE_NAME,     // MG0: the text, then "^"
  WP3W_MERGE_TEXT,     // MG3, MG6, MG9: text with nested codes, then the byte again
  WP3W_FOOTNOTE,       // FTN: four numbers, 0xFF after the second
  WP3W_LRT,            // two numbers, then 0xE0
  WP3W_SFL,            // the second and the fourth value doubled
  WP3W_DOUBLED,        // STP, CEP: every value doubled
  WP3W_DC,             // 22 numbers, the twelfth at most 5, missing ones 0xFF
  WP3W_RAW,            // WWW: one byte passed unchanged
  WP3W_HEADER,         // HF1, HF2
  WP3W_HEADER_END,     // HFX
  WP3W_HEADER_EMPTY,   // HFD: leave the next header or footer out
  WP3W_HEX_BYTE,       // HEX: a function without a code, put back when whole
  WP3W_CHARACTER,      // UCS: an extended character of WordPerfect 4.x
  WP3W_NOTE_END,       // EFT: the closing byte of the footnote or endnote open
};

constexpr int WP3W_NO_BYTE = -1;

// One handled code: the byte written first (or WP3W_NO_BYTE) and its rule.
struct Wp3wCode {
  int byte;
  Wp3wRule rule;
};

// Indexed by code number (entry 0 unused); WP3W_UNHANDLED for codes without
// an entry.
extern const std::array<Wp3wCode, CODE_COUNT + 1> wp3wCodes;

// Indexed by code number: true for the codes dropped silently.
extern const std::array<bool, CODE_COUNT + 1> wp3wSkipped;
