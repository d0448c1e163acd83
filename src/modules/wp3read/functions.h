// The function table of the WordPerfect 3.0 reader: for each function byte
// of a document, the intermediate code it becomes and the rule that reads its
// parameters. Bytes 0x20-0x7F are characters and have no entry.
#pragma once

#include <array>
#include <cstdint>

// How the bytes after a function byte are read.
enum Wp3rRule : uint8_t {
  WP3R_NO_ENTRY = 0,  // no code: the byte becomes a HEX code
  WP3R_SINGLE,        // the code alone
  WP3R_DECIMAL,       // parameter bytes up to the closing byte, as decimal numbers
  WP3R_HEX,           // the same, as hex bytes
  WP3R_MERGE_NAME,    // MG0: text up to "^"
  WP3R_MERGE_TEXT,    // MG3, MG6, MG9: text with nested functions up to the closing byte
  WP3R_HYPHEN,        // 0xA9: written as "-", no code
  WP3R_SCRIPT,        // SPS, SBS: a run of super- or subscript characters
  WP3R_HALVED,        // CEP, STP: decimal byte list, every value halved
  WP3R_SFL,           // SFL: decimal byte list, the second and fourth value halved
  WP3R_HEADER,        // HF1 or HF2 (or HFD before an empty one)
  WP3R_FOOTNOTE,      // FTN with its enclosed text and EFT
  WP3R_LRT,           // LRT: two parameter bytes, then up to the closing byte
};

// One function: the intermediate code number and how its parameters are
// read; closing is the code that ends enclosed text (EPS, EBS, EFT), or 0.
struct Wp3rFunction {
  int code;
  Wp3rRule rule;
  int closing;
};

// Dispatch by function byte; an entry with WP3R_NO_ENTRY for characters and
// for bytes that have no code.
extern const std::array<Wp3rFunction, 256> wp3rFunctions;
