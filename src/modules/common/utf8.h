// UTF-8, the character encoding of today's text files and of the strings
// libraries hand over: decoding one character, encoding one, and checking a
// whole stream block by block.
#pragma once

#include <cstdint>

constexpr int UTF8_MAX_BYTES = 4;
constexpr uint32_t UTF8_REPLACEMENT = 0xFFFD;  // stands for bytes that are no character

// Bytes of the sequence a lead byte starts: 1-4, or 0 for a byte no valid
// sequence starts with (a continuation byte, C0h, C1h, F5h and above).
int utf8SequenceLength(uint8_t lead);

// Decodes the character at bytes (available bytes there, at least 1) into
// *value: its length 1-4, or 0 when the bytes are no valid UTF-8 (overlong
// forms, surrogates and values above 10FFFFh included) or the sequence runs
// past available.
int utf8Decode(const uint8_t *bytes, int available, uint32_t *value);

// Writes the UTF-8 form of value into out (room for UTF8_MAX_BYTES): its
// length, or 0 for a value that is no character (a surrogate, above 10FFFFh).
int utf8Encode(uint32_t value, uint8_t *out);

// A check of a whole stream, fed block by block: whether it is valid UTF-8
// and whether it holds any byte above 7Fh.
struct Utf8Check {
  uint8_t pending[UTF8_MAX_BYTES];  // the start of a sequence a block cut off
  int pendingLength;
  bool valid;
  bool wide;  // a character above 7Fh was seen
};

void utf8CheckStart(Utf8Check *check);
// Checks the next count bytes of the stream.
void utf8CheckBlock(Utf8Check *check, const uint8_t *bytes, long count);
// Ends the stream: 1 when all of it was valid UTF-8 (a sequence cut off by
// the end is not), else 0.
int utf8CheckEnd(Utf8Check *check);
