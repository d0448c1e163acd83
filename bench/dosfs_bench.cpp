// bench-links: platform
// Cost of the DOS file services in large host directories (500 and 20,000
// long, mixed-case names): opening by a name that is its own DOS name, by a
// lower-case host name's DOS name, by an alias, and a whole find first /
// find next listing. The opens by name and alias should cost the same at
// both sizes (the directory's name index); right after a change of the
// directory they read it, as the figures ".after_change" show.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_private.h"
#include "platform/dosnames.h"

namespace fs = std::filesystem;

namespace {

template <typename Work>
double microsecondsPer(int rounds, Work work) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) work();
  std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

void openClose(const std::string& name) {
  int h;
  if (!dosOpen(name.c_str(), DOS_OPEN_READ, &h)) {
    std::fprintf(stderr, "cannot open %s (error %u)\n", name.c_str(), dosError);
    std::exit(1);
  }
  dosClose(h);
}

// A folder of files with long names, a lower-case short name and an upper-case one.
void fill(const fs::path& dir, int files) {
  fs::create_directories(dir);
  for (int i = 0; i < files; ++i)
    std::ofstream(dir / ("Report number " + std::to_string(i) + ".text")) << "x";
  std::ofstream(dir / "readme.txt") << "x";
  std::ofstream(dir / "UPPER.TXT") << "x";
}

// The alias of the file in the middle of a folder that fill made.
std::string middleAlias(int files) {
  std::vector<std::string> hosts;
  for (int i = 0; i < files; ++i) hosts.push_back("Report number " + std::to_string(i) + ".text");
  hosts.push_back("UPPER.TXT");
  hosts.push_back("readme.txt");
  std::sort(hosts.begin(), hosts.end());
  return dosShortNames(hosts)[hosts.size() / 2];
}

// Opens by alias, by lower-case name and by own DOS name in the folder D:\sub;
// the first open of the folder reads it and builds its index.
double measure(const std::string& sub, int files) {
  char tag[16], alias[64], lower[64], own[64];
  std::snprintf(tag, sizeof tag, ".%d", files);
  std::snprintf(alias, sizeof alias, "D:\\%s\\%s", sub.c_str(), middleAlias(files).c_str());
  std::snprintf(lower, sizeof lower, "D:\\%s\\README.TXT", sub.c_str());
  std::snprintf(own, sizeof own, "D:\\%s\\UPPER.TXT", sub.c_str());
  double first = microsecondsPer(1, [&] { openClose(alias); });
  std::printf("dosfs.first_open%s: %.1f ms\n", tag, first / 1000);
  uint32_t answers = dosfs_private::indexAnswers;
  double byAlias = microsecondsPer(2000, [&] { openClose(alias); });
  if (dosfs_private::indexAnswers == answers) {
    std::fprintf(stderr, "the name index did not answer\n");
    std::exit(1);
  }
  std::printf("dosfs.open_alias%s: %.1f us\n", tag, byAlias);
  std::printf("dosfs.open_lower_case_name%s: %.1f us\n", tag,
              microsecondsPer(2000, [&] { openClose(lower); }));
  std::printf("dosfs.open_own_dos_name%s: %.1f us\n", tag,
              microsecondsPer(2000, [&] { openClose(own); }));
  return byAlias;
}

}  // namespace

int main() {
  constexpr int SMALL = 500, LARGE = 20000;
  fs::path root = fs::temp_directory_path() / ("dosfs_bench_" + std::to_string(getpid()));
  fill(root / "small", SMALL);
  fill(root / "large", LARGE);
  setenv("ZTMAC_DRIVE_D", root.c_str(), 1);
  fs::current_path(root);
  dosInitDrives();
  // The index of a folder counts once the folder has stood still a moment.
  std::this_thread::sleep_for(std::chrono::seconds(dosfs_private::INDEX_SETTLE_SECONDS + 1));
  double small = measure("small", SMALL);
  double large = measure("large", LARGE);
  std::printf("dosfs.open_alias.%d_to_%d: %.2f ratio\n", LARGE, SMALL, large / small);
  std::printf("dosfs.list_directory.%d: %.1f ms\n", LARGE,
              microsecondsPer(10, [] {
                DosFindRecord r;
                int n = 0;
                int ok = dosFindFirst("D:\\LARGE\\*.*", DOS_ATTR_DIRECTORY, &r);
                for (; ok; ok = dosFindNext(&r)) ++n;
                if (n != LARGE + 4) std::exit(1);  // ".", "..", the two short names
              }) / 1000);
  // Each open right after a change of the folder reads it.
  fs::path marker = root / "large" / "changed";
  std::printf("dosfs.open_alias.%d.after_change: %.1f ms\n", LARGE,
              microsecondsPer(20, [&] {
                std::ofstream(marker) << "x";
                fs::remove(marker);
                openClose("D:\\LARGE\\REPORT~1.TEX");
              }) / 1000);
  fs::current_path("/");
  fs::remove_all(root);
  return 0;
}
