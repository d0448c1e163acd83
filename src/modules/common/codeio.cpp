/*
 * Puts the codes of the intermediate file out as bytes and takes them in again: ESC GS and a
 * three-byte name, parameters each closed by US, then RS. A writer calls writeCodeStart, the
 * parameter writers in order, then writeCodeEnd; the HEX and WWW codes have routines that write
 * them whole. A reader starts behind the ESC with the name, then takes one parameter at a time
 * until the ender handed back is RS.
 */
#include "modules/common/codeio.h"

#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"
#include "modules/common/output.h"

namespace {

constexpr int NUMBER_TEXT = 12;  // a sign and the digits of any 32-bit value

}  // namespace

int writeCodeStart(int number) {
  const char *name = codeName(number);
  const uint8_t start[5] = {CTL_ESC, CTL_GS, static_cast<uint8_t>(name[0]),
                            static_cast<uint8_t>(name[1]), static_cast<uint8_t>(name[2])};
  return writeOutputBytes(start, 5);
}

int writeCodeEnd() { return writeOutputByte(CTL_RS); }

int writeCode(int number) { return writeCodeStart(number) && writeCodeEnd(); }

int writeDecimalParameter(int value) {
  uint8_t text[NUMBER_TEXT];
  int n = formatDecimal(text, value);
  // US is the twelfth byte at most: -2147483648 takes 11, so NUMBER_TEXT has nothing to spare.
  text[n++] = CTL_US;
  return writeOutputBytes(text, n);
}

int writeHexParameter(int value) {
  uint8_t text[3];
  formatHexByte(text, value);
  text[2] = CTL_US;
  return writeOutputBytes(text, 3);
}

int writeTextParameter(const uint8_t *text, int length) {
  return writeOutputBytes(text, length) && writeOutputByte(CTL_US);
}

int writeHexCode(uint8_t byte) {
  uint8_t code[8] = {CTL_ESC, CTL_GS, 'H', 'E', 'X', 0, 0, CTL_RS};
  formatHexByte(code + 5, byte);
  return writeOutputBytes(code, 8);
}

int writeHexBytesCode(uint8_t first, const uint8_t *bytes, int count) {
  static const char DIGITS[] = "0123456789ABCDEF";
  uint8_t block[256];
  const uint8_t start[5] = {CTL_ESC, CTL_GS, 'H', 'E', 'X'};
  if (!writeOutputBytes(start, 5)) return 0;
  int n = 0;
  block[n++] = static_cast<uint8_t>(DIGITS[first >> 4]);
  block[n++] = static_cast<uint8_t>(DIGITS[first & 15]);
  for (int i = 0; i < count; i++) {
    // n grows by two from 0, so it meets 256 exactly and no digit pair is split: first and 127
    // more bytes fill the block.
    if (n == sizeof block) {
      if (!writeOutputBytes(block, n)) return 0;
      n = 0;
    }
    block[n++] = static_cast<uint8_t>(DIGITS[bytes[i] >> 4]);
    block[n++] = static_cast<uint8_t>(DIGITS[bytes[i] & 15]);
  }
  // A block filled by the last pair (count 127, for example) must go out first, or RS would land
  // past its end.
  if (n == sizeof block) {
    if (!writeOutputBytes(block, n)) return 0;
    n = 0;
  }
  block[n++] = CTL_RS;
  return writeOutputBytes(block, n);
}

int writeRawCode(uint8_t byte) {
  const uint8_t code[7] = {CTL_ESC, CTL_GS, 'W', 'W', 'W', byte, CTL_RS};
  return writeOutputBytes(code, 7);
}

int writeOpeningCodes() { return writeOutputBytes(openingCodes, openingCodesLength); }

int readCodeNameBytes(uint8_t name[3]) {
  // Most codes stand whole in the buffer: GS and the name at once.
  if (inputLimit - inputNext >= 1 + CODE_NAME_LENGTH && inputNext[0] == CTL_GS) {
    name[0] = inputNext[1];
    name[1] = inputNext[2];
    name[2] = inputNext[3];
    // The input moves only once all four bytes are known to be there; otherwise the reads below
    // start from the same byte.
    inputNext += 1 + CODE_NAME_LENGTH;
    return 1;
  }
  uint8_t byte;
  // A 0 with moduleExitCode still 0 is not taken as a failure: the byte delivered is used like any
  // other.
  if (!readInputByte(&byte) && moduleExitCode != 0) return 0;
  if (byte != CTL_GS) return moduleFail(EXIT_SYNTAX);
  for (int i = 0; i < CODE_NAME_LENGTH; i++)
    if (!readInputByte(&name[i]) && moduleExitCode != 0) return 0;
  return 1;
}

int readCodeName(uint8_t name[3], int *number) {
  if (!readCodeNameBytes(name)) return 0;
  *number = codeNumber(name);
  return 1;
}

int readTextParameter(uint8_t *text, int capacity, int *length, uint8_t *ender) {
  int kept = 0;
  for (;;) {
    uint8_t byte;
    if (!readInputByte(&byte) && moduleExitCode != 0) return 0;
    if (byte == CTL_US || byte == CTL_RS) {
      *ender = byte;
      break;
    }
    // Bytes over capacity are still consumed, so that the next read starts right behind the ender.
    if (kept < capacity) text[kept++] = byte;
  }
  *length = kept;
  return 1;
}

int readDecimalParameter(int *value, uint8_t *ender) {
  int length;
  return readDecimalParameterCounted(value, &length, ender);
}

int readDecimalParameterCounted(int *value, int *length, uint8_t *ender) {
  // Parsed as the bytes come, so that no length of digits is cut short.
  uint32_t magnitude = 0;
  bool negative = false;
  bool digits = true;  // still in the sign or the digits
  int count = 0;
  for (;;) {
    uint8_t byte;
    if (!readInputByte(&byte) && moduleExitCode != 0) return 0;
    if (byte == CTL_US || byte == CTL_RS) {
      *ender = byte;
      break;
    }
    // A sign counts only as the very first byte. The first other non-digit ends the number, but
    // later bytes are still counted: "-12x3" gives -12 with a length of 5.
    if (digits && count == 0 && (byte == '+' || byte == '-'))
      negative = byte == '-';
    else if (digits && byte >= '0' && byte <= '9')
      magnitude = addDecimalDigit(magnitude, byte);
    else
      digits = false;
    count++;
  }
  *value = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
  *length = count;
  return 1;
}

int readHexParameter(int *value, uint8_t *ender) {
  uint8_t text[2];
  int length = 0;
  if (!readTextParameter(text, 2, &length, ender)) return 0;
  // At most two digits were kept, so "1AF" gives 1A (26); "A" alone gives 0A (10).
  if (length == 2)
    *value = parseHexByte(text[0], text[1]);
  else if (length == 1)
    *value = parseHexByte('0', text[0]);
  else
    *value = 0;
  return 1;
}
