// Shared by the plain-text and RTF module tests: the modules run in-process
// through their frame in a fresh temporary folder, and the oracles (unrtf,
// LibreOffice, wpd2text) run on the files they write.
#pragma once

#include <cstdio>
#include <regex>

#include "modules/rtfwrite/writer.h"
#include "modules/txtread/reader.h"
#include "modules/txtwrite/writer.h"
#include "wp3_support.h"

namespace texttest {

using namespace wp3test;

// Output of a shell command, and its exit status in *status.
inline std::string commandOutput(const std::string &command, int *status = nullptr) {
  FILE *p = popen(command.c_str(), "r");
  std::string text;
  if (p == nullptr) return text;
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, p)) > 0) text.append(block, n);
  int s = pclose(p);
  if (status != nullptr) *status = s;
  return text;
}

// The words of a text (runs of letters and digits), in order.
inline std::vector<std::string> words(const std::string &text) {
  std::vector<std::string> out;
  std::regex word("[A-Za-z0-9]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator();
       ++it)
    out.push_back(it->str());
  return out;
}

class TextFolder : public Wp3Folder {
 protected:
  // txtread on the text: its exit code; *intermediate receives the file.
  static int readText(const std::string &text, std::string *intermediate,
                      std::vector<std::string> options = {"/N", "/B"}) {
    writeFile("IN.TXT", text);
    std::vector<std::string> words = {"txtread", "IN.TXT"};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int exitCode = txtrRun(static_cast<int>(words.size()), argv.data());
    *intermediate = readFile("QVL99INT.TMP");
    return exitCode;
  }

  // A TO module on the intermediate bytes: its exit code; *document
  // receives what it wrote under target.
  static int writeWith(int (*convert)(), const std::string &intermediate, const char *target,
                       std::string *document, std::vector<std::string> options = {"/N", "/B"}) {
    writeFile("QVL99INT.TMP", intermediate);
    int exitCode = run("module", MODULE_TO, convert, target, options);
    *document = readFile(target);
    return exitCode;
  }

  static int writeText(const std::string &intermediate, std::string *text,
                       std::vector<std::string> options = {"/N", "/B"}) {
    return writeWith(txtwConvert, intermediate, "OUT.TXT", text, options);
  }

  static int writeRtf(const std::string &intermediate, std::string *rtf,
                      std::vector<std::string> options = {"/N", "/B"}) {
    return writeWith(rtfwConvert, intermediate, "OUT.RTF", rtf, options);
  }
};

// The codes txtread writes first: its DID, then the margins and tab stops
// of wp3read's opening.
inline std::string textOpening() {
  std::string opening = readerOpening();
  return code("DID", {"1"}) + opening.substr(opening.find('\x1e') + 1);
}

}  // namespace texttest
