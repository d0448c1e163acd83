/*
 * Converts between UTF-8 bytes and character values, and checks a stream that arrives in blocks.
 * The lead byte fixes the sequence length; decoding then gathers six bits from each further byte
 * and refuses overlong forms and surrogates. The stream check keeps a sequence cut off by a
 * block's end in the caller's Utf8Check, so utf8CheckStart must run before the first block and
 * utf8CheckEnd after the last.
 */
#include "modules/common/utf8.h"

int utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;  // continuation bytes, and C0/C1 (always overlong)
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

namespace {

// The smallest value a sequence of each length may carry.
constexpr uint32_t SMALLEST[UTF8_MAX_BYTES + 1] = {0, 0, 0x80, 0x800, 0x10000};

bool isCharacter(uint32_t value) { return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF); }

}  // namespace

int utf8Decode(const uint8_t *bytes, int available, uint32_t *value) {
  int length = utf8SequenceLength(bytes[0]);
  if (length == 0 || length > available) return 0;
  if (length == 1) {
    *value = bytes[0];
    return 1;
  }
  // The mask keeps the lead's value bits: for length 3 it is 0x0F, so E2 82 AC gives 2, then 0x82,
  // then 0x20AC.
  uint32_t v = bytes[0] & (0x7F >> length);
  for (int i = 1; i < length; i++) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (bytes[i] & 0x3F);
  }
  if (v < SMALLEST[length] || !isCharacter(v)) return 0;
  *value = v;
  return length;
}

int utf8Encode(uint32_t value, uint8_t *out) {
  if (!isCharacter(value)) return 0;
  if (value < 0x80) {
    out[0] = static_cast<uint8_t>(value);
    return 1;
  }
  int length = value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
  static constexpr uint8_t LEAD[UTF8_MAX_BYTES + 1] = {0, 0, 0xC0, 0xE0, 0xF0};
  // Filled from the last byte back, so that what remains of value fits beside the length bits of
  // the lead.
  for (int i = length - 1; i > 0; i--) {
    out[i] = static_cast<uint8_t>(0x80 | (value & 0x3F));
    value >>= 6;
  }
  out[0] = static_cast<uint8_t>(LEAD[length] | value);
  return length;
}

void utf8CheckStart(Utf8Check *check) {
  check->pendingLength = 0;
  check->valid = true;
  check->wide = false;
}

void utf8CheckBlock(Utf8Check *check, const uint8_t *bytes, long count) {
  long i = 0;
  // A sequence the last block cut off is completed first.
  while (check->valid && check->pendingLength > 0 && i < count) {
    check->pending[check->pendingLength++] = bytes[i++];
    uint32_t value;
    int length = utf8SequenceLength(check->pending[0]);
    if (check->pendingLength < length) continue;
    check->valid = utf8Decode(check->pending, check->pendingLength, &value) != 0;
    check->pendingLength = 0;
  }
  while (check->valid && i < count) {
    if (bytes[i] < 0x80) {
      i++;
      continue;
    }
    check->wide = true;
    uint32_t value;
    long left = count - i;
    int length = utf8Decode(bytes + i, left < UTF8_MAX_BYTES ? static_cast<int>(left) : 4, &value);
    if (length > 0) {
      i += length;
      continue;
    }
    int wanted = utf8SequenceLength(bytes[i]);
    // With the whole sequence in the block the failure is final; with too few bytes the verdict
    // waits for the next block.
    if (wanted == 0 || wanted <= left) {
      check->valid = false;
      return;
    }
    // The block ends inside the sequence: keep its start for the next one.
    for (; i < count; i++) check->pending[check->pendingLength++] = bytes[i];
  }
}

int utf8CheckEnd(Utf8Check *check) { return check->valid && check->pendingLength == 0; }
