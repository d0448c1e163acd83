// Shared by the WordPerfect 3.0 module tests: a fresh temporary folder per
// test, the modules run in-process through their frame, and short ways to
// spell documents and intermediate codes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/frame.h"
#include "modules/wp3read/reader.h"
#include "modules/wp3write/writer.h"
#include "platform/modmemory.h"
#include "platform/modterm.h"

namespace wp3test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const fs::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Bytes given by value (NUL and bytes above 0x7F included).
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// An intermediate code: ESC GS name, each parameter with its US, RS.
inline std::string code(const std::string &name,
                        std::initializer_list<std::string> parameters = {}) {
  std::string s = "\x1b\x1d" + name;
  for (const std::string &p : parameters) s += p + "\x1f";
  return s + "\x1e";
}

// A code whose bytes between the name and the RS are given as they stand.
inline std::string codeRaw(const std::string &name, const std::string &inside) {
  return "\x1b\x1d" + name + inside + "\x1e";
}

// The three codes wp3read writes first.
inline std::string readerOpening() {
  return std::string(reinterpret_cast<const char *>(::openingCodes), ::openingCodesLength);
}

// What wp3write makes of the opening codes: DID is dropped, the margin reset
// and the tab set stay.
inline std::string writerOpening() {
  std::string s = bytes({0xC0, 0, 0, 10, 74, 0xC0, 0xC9});
  s += std::string(20, '\0');
  s += bytes({0x04, 0x21, 0x08, 0x42, 0x10, 0x84, 0x21, 0x08, 0x40});
  s += std::string(11, '\0');
  return s + bytes({0xC9});
}

// Prints bytes readably for failure messages: characters as they are,
// others as <XX>.
inline std::string shown(const std::string &s) {
  static const char *names[] = {"ESC", "GS", "RS", "US"};
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x1B && c <= 0x1F && c != 0x1C) {
      out += std::string("<") + names[c == 0x1B ? 0 : c - 0x1C] + ">";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

// Each test runs in a fresh temporary folder as its current directory, with
// no progress display.
class Wp3Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = fs::current_path();
    char pattern[] = "/tmp/wp3test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::current_path(dir);
    modScreenUse(MODSCREEN_NONE);
    modMemorySetLimit(MODMEMORY_UNLIMITED);
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(dir);
  }

  // Runs a module in-process on the command line document + options.
  static int run(const char *program, int role, int (*convert)(), const std::string &document,
                 std::vector<std::string> options) {
    std::vector<std::string> words = {program, document};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return moduleRun(static_cast<int>(words.size()), argv.data(), "Word Perfect 3.0 ", role,
                     convert);
  }

  // wp3read on the document bytes: its exit code; *intermediate receives
  // the intermediate file.
  static int readDocument(const std::string &document, std::string *intermediate,
                          std::vector<std::string> options = {"/N", "/B"}) {
    writeFile("DOC.WP", document);
    int exitCode = run("wp3read", MODULE_FROM, wp3rConvert, "DOC.WP", options);
    *intermediate = readFile("QVL99INT.TMP");
    return exitCode;
  }

  // wp3write on the intermediate bytes: its exit code; *document receives
  // the document written.
  static int writeDocument(const std::string &intermediate, std::string *document,
                           std::vector<std::string> options = {"/N", "/B"}) {
    writeFile("QVL99INT.TMP", intermediate);
    int exitCode = run("wp3write", MODULE_TO, wp3wConvert, "OUT.WP", options);
    *document = readFile("OUT.WP");
    return exitCode;
  }

  fs::path saved;
  fs::path dir;
};

}  // namespace wp3test
