// The command line of ztconv: the FROM and TO formats, the output folder,
// -f, and the documents; also its help text.
#pragma once

constexpr int ZTCONV_EXIT_OK = 0;           // every document converted
constexpr int ZTCONV_EXIT_SOME_FAILED = 1;  // some failed, each named on stderr
constexpr int ZTCONV_EXIT_USAGE = 2;        // a usage error, or no translator list to work with
constexpr int ZTCONV_EXIT_INTERRUPTED = 130;

struct ZtconvOptions {
  const char* from;       // a format's name or code; nullptr: by each document's signature
  const char* to;         // a format's name or code
  const char* outputDir;  // nullptr: beside each document
  int force;              // an existing output is replaced
  const char** files;
  int fileCount;
  int help, version;
};

extern ZtconvOptions ztconvOptions;

// Parses argv into ztconvOptions ("--from X" or "--from=X", likewise --to;
// "--" ends the options). 1; 0 with a message on stderr for an unknown
// option, a missing value, or (without --help or --version) no --to or no
// document.
int parseZtconvOptions(int argc, char** argv);
void printZtconvHelp();
void printZtconvVersion();
