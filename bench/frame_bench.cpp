// bench-links: modules_common
// Throughput of the translator module frame: a whole module run (options,
// files, buffers, progress, end) whose conversion moves every byte through
// readInputByte and writeOutputByte, and one that writes a code per byte.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/common/input.h"
#include "modules/common/output.h"

namespace fs = std::filesystem;

namespace {

// 268,435,456 bytes. It must stay a multiple of the 1 MiB block in main, which writes whole blocks
// only (256 here), or the file would be larger than the size the rate is computed from.
constexpr size_t INPUT_BYTES = 256u << 20;

// The loop ends as soon as readInputByte returns 0, so moduleExitCode decides whether the run
// counts as a success. A failed write gives up at once.
int copyConversion() {
  uint8_t b;
  while (readInputByte(&b))
    if (!writeOutputByte(b)) return 0;
  return moduleExitCode == 0;
}

// Every 16th byte becomes a code with two decimal parameters, as a reader
// of a document rich in functions would write.
int codeConversion() {
  uint8_t b;
  unsigned n = 0;
  while (readInputByte(&b)) {
    // For n = 1 to 15 the byte is copied. At n = 16 the mask gives 0, and the byte travels as the
    // first parameter of a code, with 16 as the second. The && chain stops at the first write that
    // fails.
    int ok = (++n & 15) != 0 ? writeOutputByte(b)
                             : writeCodeStart(CODE_RSM) && writeDecimalParameter(b) &&
                                   writeDecimalParameter(n & 0xFF) && writeCodeEnd();
    if (!ok) return 0;
  }
  return moduleExitCode == 0;
}

// The time covers the whole moduleRun call, and the rate counts input bytes only, in units of
// 10^6, whatever the conversion writes. The strings are locals because argv needs writable
// characters that outlive the call.
double runMegabytesPerSecond(int (*convert)(), int role) {
  std::string a = "bench", doc = role == MODULE_FROM ? "DOC.WP" : "OUT.WP", o1 = "/N", o2 = "/O";
  char *argv[] = {a.data(), doc.data(), o1.data(), o2.data(), nullptr};
  auto start = std::chrono::steady_clock::now();
  int code = moduleRun(4, argv, "Bench ", role, convert);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (code != 0) {
    std::fprintf(stderr, "module run failed with %d\n", code);
    std::exit(1);
  }
  return INPUT_BYTES / seconds / 1e6;
}

}  // namespace

int main() {
  fs::path dir = fs::temp_directory_path() / ("frame_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The document and temporary file names are relative, so this has to come before any file is
  // made.
  fs::current_path(dir);
  {
    std::vector<char> block(1 << 20);
    // Cycles through 20h to 7Eh, so the input holds printable ASCII and no control bytes.
    for (size_t i = 0; i < block.size(); i++) block[i] = static_cast<char>(0x20 + i % 95);
    std::ofstream out("DOC.WP", std::ios::binary);
    for (size_t done = 0; done < INPUT_BYTES; done += block.size())
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  double best = 0;
  // The fastest of three runs is reported, which leaves out runs slowed by other load.
  for (int i = 0; i < 3; i++) {
    double v = runMegabytesPerSecond(copyConversion, MODULE_FROM);
    best = v > best ? v : best;
  }
  std::printf("frame.copy_from: %.0f MB/s\n", best);
  best = 0;
  for (int i = 0; i < 3; i++) {
    // Copied before each run, outside the timed part. overwrite_existing keeps this from failing
    // if the file is still there.
    fs::copy_file("DOC.WP", "QVL99INT.TMP", fs::copy_options::overwrite_existing);
    double v = runMegabytesPerSecond(copyConversion, MODULE_TO);
    best = v > best ? v : best;
  }
  std::printf("frame.copy_to: %.0f MB/s\n", best);
  best = 0;
  for (int i = 0; i < 3; i++) {
    double v = runMegabytesPerSecond(codeConversion, MODULE_FROM);
    best = v > best ? v : best;
  }
  std::printf("frame.codes_from: %.0f MB/s\n", best);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return 0;
}
