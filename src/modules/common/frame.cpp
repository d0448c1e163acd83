#include "modules/common/frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modules/common/exceptions.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"
#include "modules/common/output.h"
#include "modules/common/progress.h"
#include "platform/dosfs.h"
#include "platform/modfile.h"
#include "platform/modmemory.h"
#include "platform/modterm.h"

int moduleExitCode = 0;
uint16_t moduleOptions = 0;
const char *documentName = "";
char intermediateName[MODULE_NAME_MAX + 1];
char exceptionListName[MODULE_NAME_MAX + 1];
char definitionListName[MODULE_NAME_MAX + 1];
int moduleDroppedCharacters = 0;
int moduleBufferSize = 0;

int moduleFail(int code) {
  if (moduleExitCode == 0) moduleExitCode = code;
  return 0;
}

namespace {

// An option: its text, its bits, and for options with a value the name it
// sets and the file name put after a value that names a directory.
struct ModuleOption {
  const char *text;
  uint16_t bits;
  char *name;
  const char *defaultName;
};

// Matched by prefix in this order, so "/PE" and "/PC" come before "/P=".
const ModuleOption OPTIONS[] = {
    {"/PE", 0x0008, nullptr, nullptr},
    {"/PC", 0x0028, nullptr, nullptr},
    {"/T=", 0x0010, intermediateName, INTERMEDIATE_DEFAULT},
    {"/B", 0x0001, nullptr, nullptr},
    {"/N", 0x0080, nullptr, nullptr},
    {"/I", 0x0002, nullptr, nullptr},
    {"/D", 0x0004, nullptr, nullptr},
    {"/O", 0x0040, nullptr, nullptr},
    {"/V", 0x0100, nullptr, nullptr},
    {"/P=", 0x0008, exceptionListName, EXCEPTION_LIST_DEFAULT},
    {"/F=", 0x0200, definitionListName, DEFINITION_LIST_DEFAULT},
    {"/U8", 0x0400, nullptr, nullptr},
};

uint8_t *inputBuffer = nullptr;
uint8_t *outputFirst = nullptr;
uint8_t *outputSecond = nullptr;

void setName(char *name, const char *value) {
  std::strncpy(name, value, MODULE_NAME_MAX);
  name[MODULE_NAME_MAX] = 0;
}

// The value names a directory when it ends with a separator: the default
// file name goes after it, as far as the buffer holds.
void setNameFromValue(char *name, const char *value, const char *defaultName) {
  setName(name, value);
  size_t length = std::strlen(name);
  if (length > 0 && (name[length - 1] == '\\' || name[length - 1] == '/'))
    std::strncat(name, defaultName, MODULE_NAME_MAX - length);
}

// Room for one option word: enough for the longest option text and a value
// of MODULE_NAME_MAX characters; longer words are cut.
constexpr int OPTION_WORD_MAX = MODULE_NAME_MAX + 8;

// Copies the next word of the argument at *at (words are separated by blanks
// or tabs, as in a DOS command tail) into word, cut to fit, and moves *at
// past it. 0 when no word is left.
int nextOptionWord(const char **at, char (&word)[OPTION_WORD_MAX]) {
  const char *p = *at;
  while (*p == ' ' || *p == '\t') p++;
  int n = 0;
  for (; *p != 0 && *p != ' ' && *p != '\t'; p++)
    if (n < OPTION_WORD_MAX - 1) word[n++] = *p;
  word[n] = 0;
  *at = p;
  return n > 0;
}

int startsWith(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int openFailed(int handle, int code) { return handle == MODFILE_NONE ? moduleFail(code) : 1; }

// Closes the files of a run; a failed close of the output is a write failure.
int closeRunFiles(int *documentHandle, int *intermediateHandle, int outputHandle) {
  int ok = 1;
  int *handles[2] = {documentHandle, intermediateHandle};
  for (int *h : handles) {
    if (!modFileClose(*h) && *h == outputHandle) ok = moduleFail(EXIT_WRITE);
    *h = MODFILE_NONE;
  }
  return ok;
}

// The files of a run: host paths (known: the name maps to one) and handles.
// The output is written to a replacement beside its name (replacement, ""
// for a device) that takes its place only when the run succeeds.
struct RunFiles {
  char document[4096];
  char intermediate[4096];
  char exceptionList[4096];
  char replacement[4096];
  int documentKnown;
  int intermediateKnown;
  int documentHandle = MODFILE_NONE;
  int intermediateHandle = MODFILE_NONE;
};

RunFiles runFiles;

// A file created by the run must not be one it reads or writes otherwise:
// creating it would wipe that file.
int clashes(const char *created, const char *other, int otherKnown) {
  return otherKnown && modFileSame(created, other);
}

// TO module with bit 0x0008: opens the exception list (exit code 6).
int openExceptionList(RunFiles &f) {
  if (!moduleHostPath(exceptionListName, f.exceptionList, sizeof f.exceptionList) ||
      clashes(f.exceptionList, f.document, f.documentKnown) ||
      clashes(f.exceptionList, f.intermediate, f.intermediateKnown))
    return moduleFail(EXIT_OPEN_EXCEPTIONS);
  return exceptionListOpen(f.exceptionList, moduleOptions & OPTION_BELOW_CURSOR, documentName);
}

// Steps 4 and 5 of a run, each failure with its exit code: the input first
// (the document for FROM, the intermediate file for TO), then the exception
// list (TO), then the output. So a run that cannot start has changed no
// file, and an existing output file stays as it was until the run succeeds.
int openRunFiles(int role) {
  RunFiles &f = runFiles;
  bool from = role == MODULE_FROM;
  int &inputHandle = from ? f.documentHandle : f.intermediateHandle;
  if (from ? f.documentKnown : f.intermediateKnown)
    inputHandle = modFileOpenRead(from ? f.document : f.intermediate);
  if (!openFailed(inputHandle, from ? EXIT_OPEN_DOCUMENT : EXIT_OPEN_INTERMEDIATE)) return 0;
  if (!from && (moduleOptions & OPTION_EXCEPTION_LIST) && !openExceptionList(f)) return 0;
  int &outputHandle = from ? f.intermediateHandle : f.documentHandle;
  const char *output = from ? f.intermediate : f.document;
  if ((from ? f.intermediateKnown : f.documentKnown) &&
      !clashes(output, from ? f.document : f.intermediate,
               from ? f.documentKnown : f.intermediateKnown))
    outputHandle = modFileCreateReplacement(output, f.replacement, sizeof f.replacement);
  return openFailed(outputHandle, from ? EXIT_OPEN_INTERMEDIATE : EXIT_OPEN_DOCUMENT);
}

// Puts the output in place after a successful run; after a failed one the
// replacement goes and an existing output file stays as it was.
int settleOutput(int ok, int role) {
  RunFiles &f = runFiles;
  if (ok &&
      !modFileCommitReplacement(f.replacement, role == MODULE_FROM ? f.intermediate : f.document))
    ok = moduleFail(EXIT_WRITE);
  else if (!ok)
    modFileDiscardReplacement(f.replacement);
  f.replacement[0] = 0;
  return ok;
}

const char MODULE_HELP_FROM[] =
    "Usage: %s %s [/B | /N] [/T=FILE] [/D] [OPTION]\n"
    "Reads a document (%.*s) into the intermediate file\n"
    "%s (or /T=FILE).\n"
    "  /B  progress bar below the cursor      /N  no progress\n"
    "  /D  delete the document once converted\n"
    "  ?   print the module's version and exit with 255\n"
    "Exit status 0 converted, 12 converted with a warning, 1-11 failed.\n";
const char MODULE_HELP_TO[] =
    "Usage: %s %s [/B | /N] [/T=FILE] [/PE | /PC] [OPTION]\n"
    "Writes a document (%.*s) from the intermediate file\n"
    "%s (or /T=FILE).\n"
    "  /B  progress bar below the cursor      /N  no progress\n"
    "  /PE list what cannot be carried in EXCEPT.LST\n"
    "  /PC write what cannot be carried into the document\n"
    "  ?   print the module's version and exit with 255\n"
    "Exit status 0 converted, 12 converted with a warning, 1-11 failed.\n";

}  // namespace

int parseModuleArguments(int argc, char **argv) {
  moduleExitCode = 0;
  moduleOptions = 0;
  moduleDroppedCharacters = 0;
  setName(intermediateName, INTERMEDIATE_DEFAULT);
  setName(exceptionListName, EXCEPTION_LIST_DEFAULT);
  setName(definitionListName, DEFINITION_LIST_DEFAULT);
  documentName = argc > 1 ? argv[1] : "";
  // The options are the words after the document, as a DOS program finds
  // them in its command tail: an empty argument is none, "/B /N" is two.
  char word[OPTION_WORD_MAX];
  int options = 0;
  for (int i = 2; i < argc; i++)
    for (const char *at = argv[i]; nextOptionWord(&at, word);) options++;
  if (options == 1) return moduleFail(EXIT_ARGUMENTS);
  for (int i = 2; i < argc; i++)
    for (const char *at = argv[i]; nextOptionWord(&at, word);) applyModuleOption(word);
  return 1;
}

void applyModuleOption(const char *argument) {
  char upper[OPTION_WORD_MAX];
  std::strncpy(upper, argument, sizeof upper - 1);
  upper[sizeof upper - 1] = 0;
  for (size_t i = 1; upper[i] != 0; i++)
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
  for (const ModuleOption &option : OPTIONS) {
    if (!startsWith(upper, option.text)) continue;
    moduleOptions = static_cast<uint16_t>(moduleOptions | option.bits);
    if (option.name == nullptr) return;
    // The value is upper-cased with the argument, as DOS names are; a
    // host path ("/" in it) keeps its case, which its folders need.
    const char *value = argument + std::strlen(option.text);
    if (std::strchr(value, '/') == nullptr) value = upper + std::strlen(option.text);
    setNameFromValue(option.name, value, option.defaultName);
    return;
  }
}

int answerVersionQuery(const char *formatName) {
  if (documentName[0] != '?') return 0;
  std::fputs(VERSION_TEXT, stdout);
  std::fputs(formatName, stdout);
  std::fflush(stdout);
  moduleFail(EXIT_VERSION);
  return 1;
}

int moduleHostPath(const char *name, char *out, int capacity) {
  if (name[0] == 0 || !dosHostPath(name, out, capacity)) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

namespace {

// The sizes tried in turn: the large one, then the steps down from 8192.
int nextBufferSize(int size) {
  return size == MODULE_BUFFER_LARGE ? MODULE_BUFFER_START : size - MODULE_BUFFER_STEP;
}

}  // namespace

int setupModuleBuffers(int inputHandle, int outputHandle) {
  for (int size = MODULE_BUFFER_LARGE; size >= MODULE_BUFFER_MIN; size = nextBufferSize(size)) {
    inputBuffer = static_cast<uint8_t *>(modMemoryTake(size + MODULE_BUFFER_SLACK));
    outputFirst = static_cast<uint8_t *>(modMemoryTake(size + MODULE_BUFFER_SLACK));
    outputSecond = static_cast<uint8_t *>(modMemoryTake(size + MODULE_BUFFER_SLACK));
    void *spare = modMemoryTake(MODULE_SPARE_MEMORY);  // room the conversion still needs
    modMemoryGive(spare);
    if (inputBuffer != nullptr && outputFirst != nullptr && outputSecond != nullptr &&
        spare != nullptr) {
      moduleBufferSize = size;
      if (!inputStart(inputHandle, inputBuffer, size)) {
        freeModuleBuffers();
        return 0;
      }
      outputStart(outputHandle, outputFirst, outputSecond, size);
      inputAtEnd();  // fills the buffer with the first block
      return moduleExitCode == 0;
    }
    freeModuleBuffers();
  }
  return moduleFail(EXIT_MEMORY);
}

void freeModuleBuffers() {
  inputStop();
  outputStop();
  modMemoryGive(inputBuffer);
  modMemoryGive(outputFirst);
  modMemoryGive(outputSecond);
  inputBuffer = outputFirst = outputSecond = nullptr;
}

int answerModuleInformation(int argc, char **argv, const char *formatName, int role) {
  if (argc != 2) return 0;
  const char *slash = std::strrchr(argv[0], '/');
  const char *program = slash ? slash + 1 : argv[0];
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s: %s%s\n", program, VERSION_TEXT, formatName);
  } else if (std::strcmp(argv[1], "--help") == 0) {
    const char *what = role == MODULE_FROM ? "DOCUMENT" : "OUTPUT";
    int length = static_cast<int>(std::strlen(formatName));
    while (length > 0 && formatName[length - 1] == ' ') length--;
    std::printf(role == MODULE_FROM ? MODULE_HELP_FROM : MODULE_HELP_TO, program, what, length,
                formatName, INTERMEDIATE_DEFAULT);
  } else {
    return 0;
  }
  moduleExitCode = std::fflush(stdout) == 0 ? EXIT_OK : EXIT_WRITE;
  return 1;
}

int moduleRun(int argc, char **argv, const char *formatName, int role, int (*convert)()) {
  if (answerModuleInformation(argc, argv, formatName, role)) return moduleExitCode;
  if (!parseModuleArguments(argc, argv)) return moduleExitCode;
  if (answerVersionQuery(formatName)) return moduleExitCode;
  dosInitDrives();  // the current directory is where the module was started
  RunFiles &f = runFiles;
  f = RunFiles{};
  f.documentKnown = moduleHostPath(documentName, f.document, sizeof f.document);
  f.intermediateKnown = moduleHostPath(intermediateName, f.intermediate, sizeof f.intermediate);

  int64_t size = modFileSize(role == MODULE_FROM ? f.document : f.intermediate);
  if (moduleOptions & OPTION_NO_PROGRESS) {
    progressOff();
  } else {
    modScreenOpen();
    progressStart(size > 0 ? static_cast<uint64_t>(size) : 0, moduleOptions & OPTION_BELOW_CURSOR,
                  role == MODULE_FROM ? PROGRESS_READER_ROW : PROGRESS_WRITER_ROW);
  }

  int ok = openRunFiles(role);
  int inputHandle = role == MODULE_FROM ? f.documentHandle : f.intermediateHandle;
  int outputHandle = role == MODULE_FROM ? f.intermediateHandle : f.documentHandle;
  ok = ok && setupModuleBuffers(inputHandle, outputHandle);
  ok = ok && convert();
  ok = ok && moduleExitCode == 0;  // a failure recorded on the way ends the run
  if (ok) {
    progressFinish();
    ok = flushOutput();
  }
  freeModuleBuffers();
  ok = closeRunFiles(&f.documentHandle, &f.intermediateHandle, outputHandle) && ok;
  ok = exceptionListClose() && ok;
  modScreenClose();
  ok = settleOutput(ok, role);
  if (!ok)  // a conversion that fails without a reason still fails
    return moduleExitCode != 0 ? moduleExitCode : EXIT_WRITE;

  if (role == MODULE_TO) {
    modFileDelete(f.intermediate);
    return moduleDroppedCharacters ? EXIT_DROPPED : EXIT_OK;
  }
  // A reader that could not carry everything keeps its source, "/D" or not.
  if (moduleDroppedCharacters) return EXIT_DROPPED;
  if (moduleOptions & OPTION_DELETE_SOURCE) modFileDelete(f.document);
  return EXIT_OK;
}
