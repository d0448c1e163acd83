#include "modules/common/writerloop.h"

#include <cstring>

#include "modules/common/codeio.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"

ScannedCode writerScanned;

namespace {

constexpr int QUICK_DIGITS = 7;  // the most digits of a number taken from the buffer

}  // namespace

int writerQuickParameters() {
  const uint8_t *in = inputNext;
  long avail = inputLimit - in;
  ScannedCode &code = writerScanned;
  if (avail < 1) return 0;
  code.trailing = false;
  if (in[0] == CTL_RS) {
    code.count = 0;
    inputNext++;
    return 1;
  }
  int digits = 0;
  long value = 0;
  while (digits < avail && digits < QUICK_DIGITS && in[digits] >= '0' && in[digits] <= '9')
    value = value * 10 + (in[digits++] - '0');
  if (digits == 0 || digits + 2 > avail || in[digits] != CTL_US || in[digits + 1] != CTL_RS)
    return 0;
  code.count = 1;
  code.length[0] = digits;
  code.value[0] = static_cast<int>(value);
  std::memcpy(code.text[0], in, static_cast<size_t>(digits));
  inputNext += digits + 2;
  return 1;
}
