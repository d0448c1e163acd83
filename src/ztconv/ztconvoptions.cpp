/*
 * Reads the command line into the global ztconvOptions, which main then uses. parseZtconvOptions
 * sorts arguments into documents, plain switches and options with a value, the last through
 * takeValue, and checks at the end that a target format and a document were given. Nothing is
 * copied: the stored texts are pointers into argv.
 */
#include "ztconv/ztconvoptions.h"

#include <cstdio>
#include <cstring>

ZtconvOptions ztconvOptions;

namespace {

// Gives back 0, the parser's failure value, so it can be returned directly.
int usageError(const char* what, const char* detail) {
  std::fprintf(stderr, "ztconv: %s%s\nTry 'ztconv --help'.\n", what, detail);
  return 0;
}

// "--name VALUE" or "--name=VALUE" (also "-o DIR"): 1 and *value set when
// argv[*i] is the option; *i steps past its value. -1 when the value is missing.
int takeValue(int argc, char** argv, int* i, const char* name, const char** value) {
  size_t length = std::strlen(name);
  const char* arg = argv[*i];
  // Only the beginning is compared here; what follows the name decides below.
  if (std::strncmp(arg, name, length) != 0) return 0;
  // The "=" form is for names with two dashes: "--to=TXT" gives "TXT", while "-o=DIR" falls
  // through and is no match.
  if (arg[length] == '=' && name[1] == '-') {
    *value = arg + length + 1;
    return 1;
  }
  // More letters after the name make it another option, such as "--total" for "--to".
  if (arg[length] != 0) return 0;
  // The next argument is taken as it stands, even if it starts with a dash.
  if (*i + 1 >= argc) return -1;
  *value = argv[++*i];
  return 1;
}

}  // namespace

int parseZtconvOptions(int argc, char** argv) {
  ztconvOptions = ZtconvOptions{};
  // Static because ztconvOptions.files still points here after the return.
  static const char* files[4096];
  ztconvOptions.files = files;
  bool optionsEnd = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    // A lone "-" counts as a document, and so does everything after "--".
    if (optionsEnd || arg[0] != '-' || arg[1] == 0) {
      if (ztconvOptions.fileCount == static_cast<int>(sizeof files / sizeof files[0]))
        return usageError("too many documents at once", "");
      files[ztconvOptions.fileCount++] = arg;
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      optionsEnd = true;
      continue;
    }
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      ztconvOptions.help = 1;
      continue;
    }
    if (std::strcmp(arg, "--version") == 0) {
      ztconvOptions.version = 1;
      continue;
    }
    if (std::strcmp(arg, "-f") == 0 || std::strcmp(arg, "--force") == 0) {
      ztconvOptions.force = 1;
      continue;
    }
    int taken = 0;
    const char* names[] = {"--from", "--to", "-o", "--output"};
    const char** slots[] = {&ztconvOptions.from, &ztconvOptions.to, &ztconvOptions.outputDir,
                            &ztconvOptions.outputDir};
    // Stops at the first name that matches or lacks its value. takeValue moves i past a separate
    // value, so the outer loop does not read it again. An option given twice keeps its last value.
    for (int k = 0; k < 4 && taken == 0; k++) taken = takeValue(argc, argv, &i, names[k], slots[k]);
    if (taken < 0) return usageError("a value is missing after ", arg);
    if (taken == 0) return usageError("unknown option ", arg);
  }
  // Help and version need neither --to nor a document, so they return before those checks; an
  // unknown option has already been refused by then.
  if (ztconvOptions.help || ztconvOptions.version) return 1;
  if (ztconvOptions.to == nullptr) return usageError("--to FORMAT is missing", "");
  if (ztconvOptions.fileCount == 0) return usageError("no document named", "");
  return 1;
}

// Goes to standard output, as the user asked for it; usage errors go to standard error.
void printZtconvHelp() {
  std::printf(
      "Usage: ztconv [--from FORMAT] --to FORMAT [-o DIR] [-f] FILE...\n"
      "Converts each document through the translator modules that CONFIG.ZTM\n"
      "names (found in the current directory, then along PATH, as ztmac finds\n"
      "them): the FROM module into an intermediate file in a private folder,\n"
      "the TO module from it into FILE with the TO format's extension, beside\n"
      "FILE or in DIR.\n"
      "  --from FORMAT  the documents' format: a CONFIG.ZTM name or code, case\n"
      "                 aside; without it each document's start decides:\n"
      "                 FF \"WPC\" the WordPerfect reader of code WPD, WordPerfect\n"
      "                 4.x or 3.0 functions code WP3, anything else code TXT\n"
      "  --to FORMAT    the format to write (a name, or a code: the first format\n"
      "                 of the list with it)\n"
      "  -o DIR         write the documents into DIR\n"
      "  -f             replace an output that exists (else it is kept)\n"
      "  --help, --version\n"
      "On a terminal each document has a progress line on standard error.\n"
      "Exit status: 0 every document converted, 1 some failed (each named on\n"
      "standard error), 2 a usage error or no translator list, 130 interrupted.\n");
}

void printZtconvVersion() { std::printf("ztconv 2.00\n"); }
