// bench-links: modules_wpdread
// wpdread beside libwpd's wpd2text on the same documents, both run as
// programs (start-up included), the best of a few runs: torture4.wp of
// wp2latex (WordPerfect 4.2, which has no file header) repeated to about
// 4 MB, and the WordPerfect 5.x and 6.x samples chars5.wp and chars6.wp
// as they are. Figures in megabytes of the document per second, and
// wpdread's rate over wpd2text's.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char *WPD2TEXT = "/usr/bin/wpd2text";
constexpr const char *EXAMPLES = "/usr/share/doc/wp2latex/examples";
constexpr size_t REPEATED_BYTES = 4u << 20;
constexpr int RUNS = 5;

// Best seconds of a shell command over RUNS runs; -1 when it fails.
double best(const std::string &command) {
  double bestSeconds = 1e9;
  for (int i = 0; i < RUNS; i++) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    bestSeconds = s < bestSeconds ? s : bestSeconds;
  }
  return bestSeconds;
}

void compare(const char *name, const fs::path &document) {
  double megabytes = static_cast<double>(fs::file_size(document)) / 1e6;
  double ours = best(std::string(ZTMAC_BIN_DIR) + "/wpdread " + document.string() + " /N /B");
  double theirs = best(std::string(WPD2TEXT) + " " + document.string());
  if (ours < 0 || theirs < 0) {
    std::printf("wpdread.%s: failed\n", name);
    return;
  }
  std::printf("wpdread.%s: %.1f MB/s\n", name, megabytes / ours);
  std::printf("wpd2text.%s: %.1f MB/s\n", name, megabytes / theirs);
  std::printf("wpdread.%s_to_wpd2text: %.2f x\n", name, theirs / ours);
}

}  // namespace

int main() {
  if (!fs::exists(WPD2TEXT) || !fs::exists(EXAMPLES)) {
    std::printf("wpdread: needs libwpd-tools and wp2latex\n");
    return 0;
  }
  fs::path dir = fs::temp_directory_path() / ("wpdread_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  std::ifstream in(fs::path(EXAMPLES) / "torture4.wp", std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  std::ofstream out("TORTURE.WP", std::ios::binary);
  for (size_t n = 0; n < REPEATED_BYTES; n += page.str().size()) out << page.str();
  out.close();
  compare("torture4", dir / "TORTURE.WP");
  compare("chars5", fs::path(EXAMPLES) / "chars5.wp");
  compare("chars6", fs::path(EXAMPLES) / "chars6.wp");
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return 0;
}
