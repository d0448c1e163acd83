// The frame every translator module runs in: its command line and options,
// the version query, the files and their buffers, the progress display, the
// exception list, and the end of the run with its exit code.
//
// A module's main is one call: moduleRun(argc, argv, format name, role,
// conversion). The conversion reads with readInputByte (modules/common/
// input.h), writes with writeOutputByte (modules/common/output.h) and the
// code routines of modules/common/codeio.h, and returns 1, or 0 with the
// reason in moduleExitCode.
#pragma once

#include <cstdint>

// Option bits, added up in moduleOptions.
enum ModuleOptionBit : uint16_t {
  OPTION_BELOW_CURSOR = 0x0001,    // "/B": progress below the cursor; new exception list
  OPTION_I = 0x0002,               // "/I": accepted, no effect
  OPTION_DELETE_SOURCE = 0x0004,   // "/D": the FROM module deletes its document at the end
  OPTION_EXCEPTION_LIST = 0x0008,  // "/PE", "/P=": unhandled codes go to the exception list
  OPTION_INTERMEDIATE = 0x0010,    // "/T=": the intermediate file was named
  OPTION_CODES_AS_TEXT = 0x0020,   // "/PC" (with 0x0008): unhandled codes as text in the target
  OPTION_O = 0x0040,               // "/O": accepted, no effect
  OPTION_NO_PROGRESS = 0x0080,     // "/N": no progress display
  OPTION_V = 0x0100,               // "/V": accepted, no effect
  OPTION_DEFINITIONS = 0x0200,     // "/F=": the definition list was named
  OPTION_UTF8 = 0x0400,            // "/U8": a text writer writes UTF-8 with LF line ends
};

enum ModuleRole {
  MODULE_FROM = 0,  // reads a document, writes the intermediate file
  MODULE_TO = 1,    // reads the intermediate file, writes a document
};

constexpr int MODULE_NAME_MAX = 80;  // characters of a file name (buffers hold one more)
// Buffers are first asked for at MODULE_BUFFER_LARGE, which keeps the system
// calls on today's disks few; when that much cannot be had, at 8192 bytes
// and then 2048 less at a time down to 2048.
constexpr int MODULE_BUFFER_LARGE = 1 << 16;
constexpr int MODULE_BUFFER_START = 8192;
constexpr int MODULE_BUFFER_STEP = 2048;
constexpr int MODULE_BUFFER_MIN = 2048;
constexpr int MODULE_BUFFER_SLACK = 16;
constexpr int MODULE_SPARE_MEMORY = 6000;
constexpr const char *VERSION_TEXT = "QUORVEL Module version = ";
constexpr const char *INTERMEDIATE_DEFAULT = "QVL99INT.TMP";
constexpr const char *EXCEPTION_LIST_DEFAULT = "EXCEPT.LST";
constexpr const char *DEFINITION_LIST_DEFAULT = "QVLDEF.LST";

extern uint16_t moduleOptions;
// The document argument as given (empty when there is none).
extern const char *documentName;
// The file names as the options left them: DOS names (or host paths).
extern char intermediateName[MODULE_NAME_MAX + 1];
extern char exceptionListName[MODULE_NAME_MAX + 1];
extern char definitionListName[MODULE_NAME_MAX + 1];
// Set by a conversion that dropped characters (TO) or could not carry a
// part of its document exactly (FROM): the run ends with 12, its output
// complete; a FROM run then keeps its source even with "/D".
extern int moduleDroppedCharacters;
// Buffer size chosen by setupModuleBuffers.
extern int moduleBufferSize;

// Runs a whole module: steps 1-9 of a run, the conversion in the middle.
// The output goes to a hidden file beside its name that replaces it only
// when the run succeeds: a failed run leaves no output file that looks like
// a result, and an existing one stays as it was.
// Returns the exit code for main (the version query gives 255 and prints
// "QUORVEL Module version = " and formatName on standard output).
int moduleRun(int argc, char **argv, const char *formatName, int role, int (*convert)());
// A module given "--help" or "--version" alone prints its usage or version
// on standard output: 1 with moduleExitCode 0 (4 when standard output
// fails); 0 for any other command line, which it leaves alone.
int answerModuleInformation(int argc, char **argv, const char *formatName, int role);

// The pieces of moduleRun, in its order.

// Resets the frame, then reads the options: argv[1] is the document, the
// blank-separated words of the further arguments are the options. 1, or 0
// with EXIT_ARGUMENTS when exactly one option stands.
int parseModuleArguments(int argc, char **argv);
// Applies one option argument, upper-cased from its second character on (a
// value holding "/" is a host path and keeps its case). Arguments matching no
// option are ignored.
void applyModuleOption(const char *argument);
// When the document argument begins with "?": prints the version answer and
// returns 1 with EXIT_VERSION; else 0.
int answerVersionQuery(const char *formatName);
// Turns a DOS file name (or a host path) into the host path. 1, or 0 when it
// names no place on the host (unmapped drive, too long); out is then "".
int moduleHostPath(const char *name, char *out, int capacity);
// Takes buffers of moduleBufferSize = MODULE_BUFFER_LARGE bytes, else 8192
// (platform/modmemory.h), lowering the size by 2048 while an allocation
// fails, and starts the input on inputHandle and the output on outputHandle. 1, or 0 with
// EXIT_MEMORY (nothing left allocated) or EXIT_READ (the first block could not be read).
int setupModuleBuffers(int inputHandle, int outputHandle);
// Frees the buffers (after the output is flushed or abandoned).
void freeModuleBuffers();
