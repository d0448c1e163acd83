// bench-links: modules_wp3read modules_wp3write modules_txtread modules_txtwrite modules_rtfwrite
// Throughput of the WordPerfect 3.0 modules on a generated 20 MB document,
// each a whole module run (options, files, buffers, conversion, end), beside
// libwpd's wpd2text reading the same document in the same run. The figures
// of the WordPerfect modules are megabytes of the document per second: read
// by wp3read, written by wp3write (from the intermediate file wp3read made of
// it), read by wpd2text. txtwrite and rtfwrite convert that intermediate
// file, and their figures are megabytes of it per second; txtread reads a
// generated 20 MB text file, megabytes of the text per second. Then a real
// document, repeated to 20 MB, beside iconv on the same bytes.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/rtfwrite/writer.h"
#include "modules/txtread/reader.h"
#include "modules/txtwrite/writer.h"
#include "modules/wp3read/reader.h"
#include "modules/wp3write/writer.h"
#include "platform/modterm.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t DOCUMENT_BYTES = 20u << 20;
constexpr int RUNS = 3;
constexpr const char *WPD2TEXT = "/usr/bin/wpd2text";
constexpr const char *ICONV = "/usr/bin/iconv";
constexpr const char *TORTURE = "/usr/share/doc/wp2latex/examples/torture4.wp";

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// A letter-like page: paragraphs of words with bold and underlined ones,
// tabs, soft and hard returns, a temporary margin, a superscript, now and
// then a footnote, a margin change and a tab set; every function with the
// length WordPerfect gives it, so that wpd2text accepts the document.
std::string page(unsigned seed) {
  static const char *words[] = {"the", "quick",  "brown",   "fox",     "jumps",   "over",  "lazy",
                                "dog", "letter", "account", "meeting", "Tuesday", "report"};
  std::string s;
  unsigned r = seed;
  auto next = [&r]() { return r = r * 1103515245u + 12345u, (r >> 16) & 0x7FFF; };
  for (int paragraph = 0; paragraph < 6; paragraph++) {
    s += bytes({0x09});
    for (int line = 0; line < 5; line++) {
      for (int word = 0; word < 10; word++) {
        const char *w = words[next() % 13];
        unsigned kind = next() % 20;
        if (kind == 0)
          s += bytes({0x9D}) + w + bytes({0x9C});
        else if (kind == 1)
          s += bytes({0x94}) + w + bytes({0x95});
        else
          s += w;
        s += word < 9 ? " " : ".";
      }
      s += bytes({line < 4 ? 0x0D : 0x0A});
    }
    if (paragraph == 2)
      s += bytes({0xCC, 5, 0, 0xCC}) + "Indented item" + bytes({0xDE, 5, 0, 0xDE, 0x0A});
  }
  s += "E = mc" + bytes({0xBC, '2', 0x0A});
  if (seed % 4 == 0)
    s += "See" + bytes({0xD2, 1, 2, 3, 4, 5}) + "A short note." + bytes({0xD2}) + " above." +
         bytes({0x0A});
  if (seed % 16 == 0) {
    s += bytes({0xC0, 10, 74, 12, 72, 0xC0, 0xC9});
    for (int i = 0; i < 40; i++) s += static_cast<char>(i < 20 ? 0 : (i % 3 == 0 ? 0x21 : 0x08));
    s += bytes({0xC9});
  }
  return s + bytes({0x0C});
}

void writeDocument(const char *name) {
  std::string doc = bytes({0xC0, 0, 0, 10, 74, 0xC0});
  for (unsigned seed = 0; doc.size() < DOCUMENT_BYTES; seed++) doc += page(seed);
  std::ofstream out(name, std::ios::binary);
  out << doc;
}

// A text of lines of words with tabs, CR LF line ends, now and then an
// international character and a form feed.
void writeText(const char *name) {
  static const char *words[] = {"the",     "quick",   "brown",   "fox",   "jumps",
                                "over",    "lazy",    "caf\x82", "dog",   "letter",
                                "account", "meeting", "Tuesday", "report"};
  std::string text;
  unsigned r = 1;
  for (int line = 0; text.size() < DOCUMENT_BYTES; line++) {
    text += line % 8 == 0 ? "\t" : "";
    for (int word = 0; word < 11; word++) {
      r = r * 1103515245u + 12345u;
      text += words[(r >> 16) % 14];
      text += word < 10 ? " " : ".\r\n";
    }
    if (line % 60 == 59) text += "\x0c";
  }
  std::ofstream out(name, std::ios::binary);
  out << text;
}

void copyFile(const char *from, const char *to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Seconds of one in-process module run; exits when it fails (the warning
// 12 counts as a failure unless warned is set).
double runModule(int role, int (*convert)(), const char *document, bool warned = false) {
  std::string a = "bench", d = document, o1 = "/N", o2 = "/B";
  char *argv[] = {a.data(), d.data(), o1.data(), o2.data(), nullptr};
  auto start = std::chrono::steady_clock::now();
  int code = moduleRun(4, argv, WP3R_FORMAT_NAME, role, convert);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (code != EXIT_OK && !(warned && code == EXIT_DROPPED)) {
    std::fprintf(stderr, "module run failed with exit code %d\n", code);
    std::exit(1);
  }
  return seconds;
}

// Seconds wpd2text takes for the document (its text thrown away); -1 when
// it is missing or rejects the document.
double runWpd2text(const char *document) {
  std::string command = std::string(WPD2TEXT) + " " + document + " >/dev/null 2>&1";
  auto start = std::chrono::steady_clock::now();
  int status = std::system(command.c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Seconds iconv takes to turn the file from code page 437 into UTF-8,
// written into a file beside it as a module writes its output; -1 when it
// is missing or fails.
double runIconv(const char *file) {
  std::string command = std::string(ICONV) + " -f IBM437 -t UTF-8 " + file + " >ICONV.OUT";
  auto start = std::chrono::steady_clock::now();
  int status = std::system(command.c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove("ICONV.OUT");
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double best(double a, double b) { return a < 0 ? b : b < 0 || a < b ? a : b; }

// A real document nobody here wrote, wp2latex's WordPerfect 4.x torture
// test, repeated to 20 MB: wp3read on it and rtfwrite on its intermediate
// file, each beside iconv converting the same bytes (the figure "_to_iconv"
// is iconv's time over the module's: 1 or more, the module is as fast).
void realDocument() {
  if (!fs::exists(TORTURE)) {
    std::printf("wp3read.real: skipped (install wp2latex)\n");
    return;
  }
  std::ifstream in(TORTURE, std::ios::binary);
  std::string one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  {
    std::ofstream out("REAL.WP", std::ios::binary);
    for (size_t written = 0; written < DOCUMENT_BYTES; written += one.size()) out << one;
  }
  double megabytes = static_cast<double>(fs::file_size("REAL.WP")) / 1e6;
  double readBest = 1e9, iconvDocument = -1;
  // Each program writes a new file (the one of the run before is removed
  // outside the timing, as iconv's is), so that neither pays for freeing
  // an old one.
  for (int i = 0; i < RUNS; i++) {
    fs::remove("QVL99INT.TMP");
    readBest = std::min(readBest, runModule(MODULE_FROM, wp3rConvert, "REAL.WP", true));
    iconvDocument = best(iconvDocument, runIconv("REAL.WP"));
  }
  copyFile("QVL99INT.TMP", "REAL.TMP");
  double intermediateMegabytes = static_cast<double>(fs::file_size("REAL.TMP")) / 1e6;
  double rtfBest = 1e9, iconvIntermediate = -1;
  for (int i = 0; i < RUNS; i++) {
    copyFile("REAL.TMP", "QVL99INT.TMP");
    fs::remove("REAL.RTF");
    rtfBest = std::min(rtfBest, runModule(MODULE_TO, rtfwConvert, "REAL.RTF", true));
    iconvIntermediate = best(iconvIntermediate, runIconv("REAL.TMP"));
  }
  std::printf("wp3read.real: %.0f MB/s\n", megabytes / readBest);
  std::printf("wp3read.real_intermediate: %.2f x the document\n",
              intermediateMegabytes / megabytes);
  std::printf("rtfwrite.real: %.0f MB/s\n", intermediateMegabytes / rtfBest);
  if (iconvDocument > 0 && iconvIntermediate > 0) {
    std::printf("iconv.real: %.0f MB/s\n", megabytes / iconvDocument);
    std::printf("wp3read.real_to_iconv: %.2f x\n", iconvDocument / readBest);
    std::printf("rtfwrite.real_to_iconv: %.2f x\n", iconvIntermediate / rtfBest);
  } else {
    std::printf("iconv.real: failed\n");
  }
  for (const char *name : {"REAL.WP", "REAL.TMP", "REAL.RTF", "QVL99INT.TMP"}) fs::remove(name);
}

}  // namespace

int main() {
  fs::path dir = fs::temp_directory_path() / ("wp_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  modScreenUse(MODSCREEN_NONE);
  writeDocument("DOC.WP");
  double megabytes = static_cast<double>(fs::file_size("DOC.WP")) / 1e6;

  double readBest = 1e9, writeBest = 1e9;
  for (int i = 0; i < RUNS; i++) {
    double r = runModule(MODULE_FROM, wp3rConvert, "DOC.WP");
    readBest = r < readBest ? r : readBest;
    double w = runModule(MODULE_TO, wp3wConvert, "OUT.WP");
    writeBest = w < writeBest ? w : writeBest;
  }
  // The TO modules on the intermediate file of the document (kept aside:
  // a TO module deletes it).
  double textWriteBest = 1e9, rtfWriteBest = 1e9, textReadBest = 1e9;
  runModule(MODULE_FROM, wp3rConvert, "DOC.WP");
  copyFile("QVL99INT.TMP", "KEEP.TMP");
  double intermediateMegabytes = static_cast<double>(fs::file_size("KEEP.TMP")) / 1e6;
  writeText("DOC.TXT");
  double textMegabytes = static_cast<double>(fs::file_size("DOC.TXT")) / 1e6;
  for (int i = 0; i < RUNS; i++) {
    copyFile("KEEP.TMP", "QVL99INT.TMP");
    double t = runModule(MODULE_TO, txtwConvert, "OUT.TXT");
    textWriteBest = t < textWriteBest ? t : textWriteBest;
    copyFile("KEEP.TMP", "QVL99INT.TMP");
    double w = runModule(MODULE_TO, rtfwConvert, "OUT.RTF");
    rtfWriteBest = w < rtfWriteBest ? w : rtfWriteBest;
    double r = runModule(MODULE_FROM, txtrConvert, "DOC.TXT");
    textReadBest = r < textReadBest ? r : textReadBest;
  }
  std::printf("txtread: %.0f MB/s\n", textMegabytes / textReadBest);
  std::printf("txtwrite: %.0f MB/s\n", intermediateMegabytes / textWriteBest);
  std::printf("rtfwrite: %.0f MB/s\n", intermediateMegabytes / rtfWriteBest);

  double readRate = megabytes / readBest;
  double writeRate = megabytes / writeBest;
  std::printf("wp3read: %.0f MB/s\n", readRate);
  std::printf("wp3write: %.0f MB/s\n", writeRate);

  double wpd = runWpd2text("DOC.WP");
  if (wpd > 0) {
    double wpdRate = megabytes / wpd;
    std::printf("wpd2text: %.1f MB/s\n", wpdRate);
    std::printf("wp3read/wpd2text: %.0f x\n", readRate / wpdRate);
    std::printf("wp3write/wpd2text: %.0f x\n", writeRate / wpdRate);
  } else {
    std::printf("wpd2text: failed (%s)\n",
                fs::exists(WPD2TEXT) ? "document rejected" : "install libwpd-tools");
  }
  realDocument();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return 0;
}
