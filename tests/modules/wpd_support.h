// Shared by the wpdread tests: the module run in-process on a document, the
// real documents Debian's wp2latex ships, and a view of the codes.
#pragma once

#include "modules/wpdread/reader.h"
#include "text_support.h"

namespace wpdtest {

using namespace texttest;

constexpr const char *EXAMPLES = "/usr/share/doc/wp2latex/examples";

class WpdFolder : public TextFolder {
 protected:
  // wpdread on the file DOC: its exit code; *intermediate receives the file.
  static int readWpd(const std::string &document, std::string *intermediate,
                     std::vector<std::string> options = {"/N", "/B"}) {
    writeFile("DOC", document);
    std::vector<std::string> words = {"wpdread", "DOC"};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int exitCode = wpdrRun(static_cast<int>(words.size()), argv.data());
    *intermediate = fs::exists("QVL99INT.TMP") ? readFile("QVL99INT.TMP") : "";
    return exitCode;
  }

  static std::string example(const char *name) { return readFile(fs::path(EXAMPLES) / name); }
};

}  // namespace wpdtest
