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

// A scanned code with no parameters, or with one decimal number, that stands
// whole in the input buffer after its ESC: read from the buffer into
// writerScanned. 1 when taken, else 0 with nothing read. WWW's byte is no
// parameter (an RS there is the byte it carries), so it never comes here.
int quickScan(const WriterTable *table) {
  const uint8_t *in = inputNext;
  long avail = inputLimit - in;
  if (avail < 5 || in[0] != CTL_GS) return 0;
  int number = codeNumber(in + 1);
  if (number == CODE_WWW || !entryFor(table, number).scanned) return 0;
  ScannedCode &code = writerScanned;
  if (in[4] == CTL_RS) {
    code.count = 0;
  } else {
    int digits = 0;
    long value = 0;
    while (4 + digits < avail && digits < QUICK_DIGITS && in[4 + digits] >= '0' &&
           in[4 + digits] <= '9')
      value = value * 10 + (in[4 + digits++] - '0');
    if (digits == 0 || 6 + digits > avail || in[4 + digits] != CTL_US || in[5 + digits] != CTL_RS)
      return 0;
    code.count = 1;
    code.length[0] = digits;
    code.value[0] = static_cast<int>(value);
    std::memcpy(code.text[0], in + 4, static_cast<size_t>(digits));
    inputNext += 1 + digits;
  }
  std::memcpy(code.name, in + 1, CODE_NAME_LENGTH);
  code.number = number;
  code.trailing = false;
  inputNext += 5;
  return 1;
}

// After an ESC: the code, read and handed to its entry.
int escape(const WriterTable *table) {
  if (quickScan(table))
    return entryFor(table, writerScanned.number).routine(writerScanned.name, writerScanned.number);
  uint8_t name[CODE_NAME_LENGTH];
  int number;
  if (!readCodeName(name, &number)) return 0;
  return writerHandleCode(table, name, number);
}

}  // namespace

int writerHandleCode(const WriterTable *table, const uint8_t *name, int number) {
  const WriterCode &entry = entryFor(table, number);
  std::memcpy(writerScanned.name, name, CODE_NAME_LENGTH);
  writerScanned.number = number;
  if (entry.scanned && !scanCodeParameters(&writerScanned, nullptr)) return 0;
  return entry.routine(writerScanned.name, number);
}

int runWriterLoop(const WriterTable *table) {
  for (;;) {
    if (table->textRun != nullptr) table->textRun();
    uint8_t c;
    if (!readInputByte(&c)) return moduleExitCode == 0;
    int ok;
    if (c == CTL_ESC)
      ok = escape(table);
    else if (c >= 0x20)
      ok = table->character(c);
    else
      ok = table->control(c);
    if (!ok) return 0;
  }
}
