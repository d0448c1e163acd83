// fuzz-links: modules_common
// Drives the module frame's input (with push-back and progress marks), its
// code and parameter readers and its output halves (with take-back) through
// a script taken from the data, over a file made of the rest of the data,
// and checks every result against a plain model of the same streams.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"
#include "modules/common/output.h"
#include "modules/common/progress.h"
#include "platform/modfile.h"
#include "platform/modterm.h"

namespace {

std::string tempPath(const char *stem) {
  return std::string("/tmp/") + stem + std::to_string(getpid());
}

// The model input: bytes put back (last one on top), then the file.
struct ModelInput {
  std::vector<uint8_t> stack;
  std::vector<uint8_t> file;
  size_t position = 0;
  int pastEnd = 0;
  int read(uint8_t *b) {
    if (!stack.empty()) {
      *b = stack.back();
      stack.pop_back();
      return 1;
    }
    if (position < file.size()) {
      *b = file[position++];
      return 1;
    }
    *b = ' ';
    if (pastEnd < INPUT_PAST_END_LIMIT) pastEnd++;
    return 0;
  }
  bool failed() const { return pastEnd >= INPUT_PAST_END_LIMIT; }
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  int inputSize = 1 + data[0] % 64;
  int halfSize = 1 + data[1] % 16;
  size_t scriptLength = data[2];
  if (scriptLength > size - 3) scriptLength = size - 3;
  const uint8_t *script = data + 3;
  ModelInput model;
  model.file.assign(data + 3 + scriptLength, data + size);

  static const std::string inPath = tempPath("intermediate_fuzz_in_");
  static const std::string outPath = tempPath("intermediate_fuzz_out_");
  FILE *f = std::fopen(inPath.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(model.file.data(), 1, model.file.size(), f);
  std::fclose(f);

  moduleExitCode = 0;
  int in = modFileOpenRead(inPath.c_str());
  int out = modFileCreate(outPath.c_str());
  std::vector<uint8_t> inBuffer(inputSize), first(halfSize), second(halfSize);
  check(inputStart(in, inBuffer.data(), inputSize) == 1);
  outputStart(out, first.data(), second.data(), halfSize);
  modScreenUse(MODSCREEN_VIDEO);
  progressStart(model.file.size(), scriptLength > 0 && (script[0] & 1), PROGRESS_READER_ROW);
  std::vector<uint8_t> written;

  for (size_t i = 0; i < scriptLength && moduleExitCode == 0; i++) {
    uint8_t op = script[i];
    uint8_t b = 0, m = 0;
    switch (op % 7) {
      case 0: {
        int got = readInputByte(&b);
        check(got == model.read(&m) && b == m);
        break;
      }
      case 1:
        check(pushBackInput(op) == 1);
        model.stack.push_back(op);
        break;
      case 2: {  // a text parameter, cut to a small buffer
        uint8_t text[4];
        int length = 0;
        uint8_t ender = 0;
        std::vector<uint8_t> expected;
        uint8_t expectedEnder = 0;
        for (;;) {
          model.read(&m);
          if (model.failed()) break;
          if (m == CTL_US || m == CTL_RS) {
            expectedEnder = m;
            break;
          }
          if (expected.size() < 4) expected.push_back(m);
        }
        int got = readTextParameter(text, 4, &length, &ender);
        check(got == !model.failed());
        if (got)
          check(ender == expectedEnder && std::vector<uint8_t>(text, text + length) == expected);
        break;
      }
      case 3:
        check(writeOutputByte(op) == 1);
        written.push_back(op);
        break;
      case 4: {
        int got = takeBackOutputByte(&b);
        check(got == !written.empty());
        if (got) {
          check(b == written.back());
          written.pop_back();
        }
        break;
      }
      case 5: {  // a decimal parameter, or a hex one
        int value = 0;
        uint8_t ender = 0;
        bool hex = (op & 0x80) != 0;
        int got = hex ? readHexParameter(&value, &ender) : readDecimalParameter(&value, &ender);
        // The model reads the same bytes; the value is that of their text.
        std::vector<uint8_t> text;
        for (;;) {
          model.read(&m);
          if (model.failed() || m == CTL_US || m == CTL_RS) break;
          text.push_back(m);
        }
        check(got == !model.failed());
        int expected = !hex               ? parseDecimal(text.data(), static_cast<int>(text.size()))
                       : text.size() >= 2 ? parseHexByte(text[0], text[1])
                       : text.size() == 1 ? parseHexByte('0', text[0])
                                          : 0;
        if (got) check(ender == m && value == expected);
        break;
      }
      case 6: {
        uint8_t name[3];
        int number = 0;
        int got = readCodeName(name, &number);
        model.read(&m);
        if (m != CTL_GS && !model.failed()) {
          check(got == 0 && moduleExitCode == EXIT_SYNTAX);
          break;
        }
        uint8_t expected[3];
        for (uint8_t &e : expected) model.read(&e);
        if (got) check(number == codeNumber(expected));
        break;
      }
    }
    check(outputPosition() == written.size());
    check(inputPastEndReads() == model.pastEnd);
  }
  // The only failure these streams can meet is the 25th read past the end.
  check(moduleExitCode == 0 || moduleExitCode == EXIT_SYNTAX);
  if (model.failed()) check(moduleExitCode == EXIT_SYNTAX);
  progressFinish();
  check(progressDots() == 0 || progressDots() == PROGRESS_STEPS + 1);
  check(flushOutput() == 1);
  inputStop();
  outputStop();
  modFileClose(in);
  modFileClose(out);

  f = std::fopen(outPath.c_str(), "rb");
  std::vector<uint8_t> file;
  int c;
  while ((c = std::fgetc(f)) != EOF) file.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  check(file == written);
  return 0;
}
