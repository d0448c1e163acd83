#include "modules/common/writerloop.h"

#include <cstring>

#include "modules/common/codeio.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"

ScannedCode writerScanned;

namespace {

constexpr int QUICK_DIGITS = 7;  // the most digits of a number taken from the buffer

inline const WriterCode &entryFor(const WriterTable *table, int number) {
  return table->codes[number > 0 ? number : 0];
}

// The parameters of a scanned code when they stand whole in the input
// buffer after its name, as none (the RS at once) or one decimal number:
// read from the buffer into writerScanned. 1 when taken, else 0 with
// nothing read.
int quickParameters() {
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

}  // namespace

int writerHandleCode(const WriterTable *table, const uint8_t *name, int number) {
  const WriterCode &entry = entryFor(table, number);
  std::memcpy(writerScanned.name, name, CODE_NAME_LENGTH);
  writerScanned.number = number;
  // WWW's byte is no parameter: an RS there is the byte it carries.
  if (entry.scanned && (number == CODE_WWW || !quickParameters()) &&
      !scanCodeParameters(&writerScanned, nullptr))
    return 0;
  return entry.routine(writerScanned.name, number);
}

int runWriterLoop(const WriterTable *table) {
  for (;;) {
    if (table->textRun != nullptr) table->textRun();
    uint8_t c;
    if (!readInputByte(&c)) return moduleExitCode == 0;
    int ok;
    uint8_t name[CODE_NAME_LENGTH];
    int number;
    if (c == CTL_ESC)
      ok = readCodeName(name, &number) && writerHandleCode(table, name, number);
    else if (c >= 0x20)
      ok = table->character(c);
    else
      ok = table->control(c);
    if (!ok) return 0;
  }
}
