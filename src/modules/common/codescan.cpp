/*
 * Reads one code of the intermediate file into the caller's ScannedCode and can play its
 * parameters back. The name has to be scanned first, because the number it sets decides how the
 * parameters are read. During that scan, kept counts the bytes stored of the open parameter and
 * depth the nested codes still open. Replay works from the stored code alone and leaves the input
 * where it is.
 */
#include "modules/common/codescan.h"

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"

namespace {

// One byte of a code: 1 (a blank past the end of the input), or 0 once a
// read failed or went too far past the end.
inline int get(uint8_t *c) { return readInputByte(c) || moduleExitCode == 0; }

void endParameter(ScannedCode *code, int *kept) {
  if (code->count < SCAN_PARAMETERS) {
    code->length[code->count] = *kept;
    code->value[code->count] = parseDecimal(code->text[code->count], *kept);
    code->count++;
  }
  *kept = 0;
}

// A nested code after its ESC: its name is read; a WWW's raw byte too.
int enterNested(int (*show)(uint8_t)) {
  uint8_t name[CODE_NAME_LENGTH];
  uint8_t raw;
  if (!readCodeNameBytes(name)) return 0;
  // The raw byte can equal RS or ESC, so it is consumed here, before the depth count could take it
  // for structure.
  if (codeNumber(name) == CODE_WWW && !get(&raw)) return 0;
  return show == nullptr || show('>');
}

int rawParameter(ScannedCode *code, int (*show)(uint8_t)) {
  uint8_t c;
  if (!get(&c)) return 0;
  code->text[0][0] = c;
  code->length[0] = 1;
  code->value[0] = c;
  code->count = 1;
  code->trailing = true;
  if (show != nullptr && !show(c)) return 0;
  if (!get(&c)) return 0;
  return c == CTL_RS ? 1 : moduleFail(EXIT_SYNTAX);
}

}  // namespace

int scanCodeName(ScannedCode *code) { return readCodeName(code->name, &code->number); }

int scanCodeParameters(ScannedCode *code, int (*show)(uint8_t)) {
  code->count = 0;
  code->trailing = false;
  if (code->number == CODE_WWW) return rawParameter(code, show);
  int kept = 0;
  int depth = 0;
  for (;;) {
    uint8_t c;
    if (!get(&c)) return 0;
    if (depth > 0) {
      // A code inside a nested code takes depth through 1, 2, 1, 0, and only the outermost one is
      // shown as a mark.
      if (c == CTL_RS)
        depth--;
      else if (c == CTL_ESC && !enterNested(nullptr))
        return 0;
      else if (c == CTL_ESC)
        depth++;
      continue;
    }
    if (c == CTL_RS) {
      // For 12 US 7 RS the 7 is still open, so count becomes 2 and trailing is true; 12 US RS
      // gives 1 and false.
      code->trailing = kept > 0;
      if (kept > 0) endParameter(code, &kept);
      return 1;
    }
    if (c == CTL_ESC) {
      if (!enterNested(show)) return 0;
      depth = 1;
      continue;
    }
    if (show != nullptr && !show(c)) return 0;
    if (c == CTL_US)
      endParameter(code, &kept);
    else if (kept < SCAN_TEXT && code->count < SCAN_PARAMETERS)
      code->text[code->count][kept++] = c;
  }
}

int replayCodeParameters(const ScannedCode *code, int (*show)(uint8_t)) {
  for (int i = 0; i < code->count; i++) {
    for (int k = 0; k < code->length[i]; k++)
      if (!show(code->text[i][k])) return 0;
    if ((i < code->count - 1 || !code->trailing) && !show(CTL_US)) return 0;
  }
  return 1;
}
