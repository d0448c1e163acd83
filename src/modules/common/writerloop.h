// The main loop of a TO module: it reads the intermediate file to its end
// and hands every byte and every code to the writer's routine for it. A
// writer is a table: a routine per code number and one for each other kind
// of byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/codescan.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"

// A code whose ESC, GS and name have been read; number is CODE_UNKNOWN for a
// name not in the list. 1, or 0 with the exit code.
using WriterCodeRoutine = int (*)(const uint8_t *name, int number);

// What the loop does for one code number: the routine, and whether the loop
// reads the parameters into writerScanned first (a routine without it reads
// them itself).
struct WriterCode {
  WriterCodeRoutine routine;
  bool scanned;
};

struct WriterTable {
  // Copies a run of plain text from the input buffer to the output buffer at
  // once before each byte is read; null when the writer has none.
  void (*textRun)();
  int (*character)(uint8_t c);  // a byte 20h or above
  int (*control)(uint8_t c);    // a byte below 20h other than ESC
  // Indexed by code number; entry 0 serves names not in the list.
  std::array<WriterCode, CODE_COUNT + 1> codes;
};

// One code of a writer's table: its number and what the loop does for it.
struct WriterCodeEntry {
  int number;
  WriterCode code;
};

// A table's code entries: every code goes to unhandled (its parameters not
// read), except those listed.
template <size_t N>
constexpr std::array<WriterCode, CODE_COUNT + 1> writerCodes(WriterCodeRoutine unhandled,
                                                             const WriterCodeEntry (&list)[N]) {
  std::array<WriterCode, CODE_COUNT + 1> a{};
  for (WriterCode &c : a) c = {unhandled, false};
  for (const WriterCodeEntry &e : list) a[e.number] = e.code;
  return a;
}

// A table's code entries, all going to one routine (not scanned).
constexpr std::array<WriterCode, CODE_COUNT + 1> writerCodes(WriterCodeRoutine all) {
  std::array<WriterCode, CODE_COUNT + 1> a{};
  for (WriterCode &c : a) c = {all, false};
  return a;
}

// The code being handled: its name and number always, its parameters for
// the routines whose entry has scanned set (read by scanCodeParameters
// without a show routine).
extern ScannedCode writerScanned;

constexpr int WRITER_QUICK_DIGITS = 7;  // the most digits of a number taken from the buffer

// The parameters of a scanned code when they stand whole in the input
// buffer after its name, as none (the RS at once) or one decimal number:
// read from the buffer into writerScanned. 1 when taken, else 0 with
// nothing read.
inline int writerQuickParameters() {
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
  while (digits < avail && digits < WRITER_QUICK_DIGITS && in[digits] >= '0' && in[digits] <= '9')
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

// Handles a code whose name has been read (number as readCodeName gives it)
// through table, as the loop does after an ESC. The parameters of a scanned
// entry that stand whole in the input buffer as none or one decimal number
// are taken from there at once. 1, or 0 with the exit code.
template <const WriterTable &table>
inline int writerHandleCode(const uint8_t *name, int number) {
  const WriterCode &entry = table.codes[number > 0 ? number : 0];
  writerScanned.name[0] = name[0];
  writerScanned.name[1] = name[1];
  writerScanned.name[2] = name[2];
  writerScanned.number = number;
  // WWW's byte is no parameter: an RS there is the byte it carries.
  if (entry.scanned && (number == CODE_WWW || !writerQuickParameters()) &&
      !scanCodeParameters(&writerScanned, nullptr))
    return 0;
  return entry.routine(writerScanned.name, number);
}

// Runs the loop until the input is exhausted: text bytes to character or
// control, ESC to the code's entry (writerHandleCode). 1 at the end of the
// input, or 0 with the exit code of the first routine or read that failed.
// A template on the writer's table, so that its byte routines are called
// directly in the loop.
template <const WriterTable &table>
int runWriterLoop() {
  // The name met last and its number: runs of one code are common.
  uint32_t lastKey = 0;
  int lastNumber = CODE_UNKNOWN;
  for (;;) {
    if constexpr (table.textRun != nullptr) table.textRun();
    uint8_t c;
    if (!readInputByte(&c)) return moduleExitCode == 0;
    int ok;
    if (c == CTL_ESC && inputLimit - inputNext >= 1 + CODE_NAME_LENGTH && inputNext[0] == CTL_GS) {
      // GS and the name stand in the buffer: taken at once.
      const uint8_t *name = inputNext + 1;
      uint32_t key = 0x1000000u | name[0] | static_cast<uint32_t>(name[1]) << 8 |
                     static_cast<uint32_t>(name[2]) << 16;
      if (key != lastKey) {
        lastKey = key;
        lastNumber = codeNumber(name);
      }
      inputNext += 1 + CODE_NAME_LENGTH;
      ok = writerHandleCode<table>(name, lastNumber);
    } else if (c == CTL_ESC) {
      uint8_t name[CODE_NAME_LENGTH];
      int number;
      ok = readCodeName(name, &number) && writerHandleCode<table>(name, number);
    } else if (c >= 0x20) {
      ok = table.character(c);
    } else {
      ok = table.control(c);
    }
    if (!ok) return 0;
  }
}
