// bench-links: platform
// Cost of the DOS file services in a large host directory (10,000 long,
// mixed-case names): opening by a name that is its own DOS name, by a
// lower-case host name's DOS name, by an alias, and a whole find first /
// find next listing.
#include "platform/dosfs.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int FILES = 10000;

template <typename Work>
double microsecondsPer(int rounds, Work work) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) work();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void openClose(const char* name) {
  int h;
  if (!dosOpen(name, DOS_OPEN_READ, &h)) {
    std::fprintf(stderr, "cannot open %s (error %u)\n", name, dosError);
    std::exit(1);
  }
  dosClose(h);
}

}  // namespace

int main() {
  fs::path dir = fs::temp_directory_path() / ("dosfs_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  for (int i = 0; i < FILES; ++i) std::ofstream("Report number " + std::to_string(i) + ".text") << "x";
  std::ofstream("readme.txt") << "x";
  std::ofstream("UPPER.TXT") << "x";
  dosInitDrives();
  std::printf("dosfs.open_own_dos_name: %.1f us\n", microsecondsPer(2000, [] { openClose("UPPER.TXT"); }));
  std::printf("dosfs.open_lower_case_name: %.1f us\n", microsecondsPer(200, [] { openClose("README.TXT"); }));
  std::printf("dosfs.open_alias: %.1f us\n", microsecondsPer(100, [] { openClose("REPORT~1.TEX"); }));
  std::printf("dosfs.list_directory: %.1f ms\n", microsecondsPer(20, [] {
                DosFindRecord r;
                int n = 0;
                for (int ok = dosFindFirst("*.*", DOS_ATTR_DIRECTORY, &r); ok; ok = dosFindNext(&r)) ++n;
                if (n != FILES + 4) std::exit(1);   // ".", "..", the two short names
              }) / 1000);
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
