/*
 * Takes a document through a reading and a writing translator module and moves the result into
 * place. convertDocument checks the document, works out the output path and checks that too, then
 * makes a private folder in which runModules links the document, runs both modules and hands the
 * finished output to putInPlace. The folder is removed whether or not that worked. The list of
 * written paths and the interrupted flag are plain globals that outlast a call, so later documents
 * of the run see them.
 */
#include "ztconv/convert.h"

#include <cstdio>
#include <cstring>

#include "platform/hostfiles.h"
#include "translate/modulerun.h"
#include "ztconv/formats.h"

namespace {

constexpr int MAX_OUTPUTS = 4096;         // outputs of one run remembered
constexpr const char* INPUT_LINK = "IN";  // the document, linked into the private folder
constexpr const char* OUTPUT_NAME = "OUT";

// The outputs written by this run: none of them is written over again.
char* outputs[MAX_OUTPUTS];
int outputCount = 0;
// Set by runStep and not cleared again, so one Ctrl-C ends the whole run and not just the current
// document.
bool interrupted = false;

// out := first + second + third (out holds ZTCONV_PATH_BYTES). 1, or 0 when
// they do not fit (out is then "").
int joined(char* out, const char* first, const char* second, const char* third = "") {
  size_t a = std::strlen(first), b = std::strlen(second), c = std::strlen(third);
  out[0] = 0;
  // The terminating zero needs a byte too: 4095 characters fit, 4096 do not.
  if (a + b + c >= ZTCONV_PATH_BYTES) return 0;
  std::memcpy(out, first, a);
  std::memcpy(out + a, second, b);
  std::memcpy(out + a + b, third, c + 1);
  return 1;
}

// Gives back 0 so that a caller can report and give up in one return statement.
int fail(const char* document, const char* why) {
  std::fprintf(stderr, "ztconv: %s: %s\n", document, why);
  return 0;
}

bool writtenThisRun(const char* path) {
  for (int i = 0; i < outputCount; i++)
    if (std::strcmp(outputs[i], path) == 0) return true;
  return false;
}

// The path is copied because the caller's buffer is a local one. The option parser takes at most
// 4096 documents, so the list has room for a whole run.
void remember(const char* path) {
  if (outputCount < MAX_OUTPUTS) outputs[outputCount++] = strdup(path);
}

// The output's path: the document's name with its last extension replaced
// by the TO format's (in lower case), in outputDir or beside the document.
int outputPath(const char* path, const char* extension, const char* outputDir, char* out) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  // A dot that starts the name is no extension: with TXT, "a.b.doc" becomes "a.b.txt" but ".notes"
  // becomes ".notes.txt".
  const char* dot = std::strrchr(name, '.');
  size_t base = dot != nullptr && dot != name ? static_cast<size_t>(dot - name) : std::strlen(name);
  char ext[8] = "";
  for (int i = 0; extension[i] != 0 && i < 7; i++)
    ext[i] = extension[i] >= 'A' && extension[i] <= 'Z' ? static_cast<char>(extension[i] + 32)
                                                        : extension[i];
  // Taken from the path, the folder part keeps its slash ("docs/a.wpd" gives 5 characters,
  // "docs/"), so a slash is added for outputDir alone.
  int folder = outputDir != nullptr ? static_cast<int>(std::strlen(outputDir))
                                    : static_cast<int>(name - path);
  const char* folderText = outputDir != nullptr ? outputDir : path;
  int n = std::snprintf(out, ZTCONV_PATH_BYTES, "%.*s%s%.*s.%s", folder, folderText,
                        outputDir != nullptr ? "/" : "", static_cast<int>(base), name, ext);
  // snprintf returns the length it wanted, so a value at or above the buffer size means the path
  // was cut.
  return n > 0 && n < ZTCONV_PATH_BYTES;
}

// Called by hostListDir for an entry of the private folder; the context pointer is the folder's
// path.
void removeEntry(const char* name, void* folder) {
  char path[ZTCONV_PATH_BYTES];
  if (joined(path, static_cast<const char*>(folder), "/", name)) hostRemove(path);
}

// Removes the private folder with whatever the modules left in it.
void removeFolder(const char* folder) {
  hostListDir(folder, removeEntry, const_cast<char*>(folder));
  hostRemove(folder);
}

// Runs one module on document with the intermediate file in folder; the
// module result.
int16_t runStep(const TranslatorEntry* entry, const char* suffix, const char* document,
                const char* folder) {
  char intermediate[ZTCONV_PATH_BYTES];
  // This fits whenever runModules got this far: "/T=" + folder + "/" is exactly as long as folder
  // + "/OUT", which was joined before.
  joined(intermediate, "/T=", folder, "/");
  const char* args[] = {document, "/N", entry->option, intermediate, nullptr};
  int16_t result = moduleResultOf(runTranslatorModule(*entry, suffix, args));
  if (hostStopRequested()) interrupted = true;
  return result;
}

// Puts the finished output in place: renamed into it, or on another file
// system copied beside it first and renamed there.
int putInPlace(const char* made, const char* target) {
  // A rename cannot cross file systems, and the private folder may be on another one than the
  // target; a failure here leads to the copy.
  if (hostRename(made, target)) return 1;
  char beside[ZTCONV_PATH_BYTES], hidden[64], folder[ZTCONV_PATH_BYTES];
  const char* slash = std::strrchr(target, '/');
  size_t length = slash != nullptr ? static_cast<size_t>(slash - target + 1) : 0;
  std::memcpy(folder, target, length);
  folder[length] = 0;
  // For "out/a.txt" and process 12 the copy is "out/.ztconv-12-a.txt". Being in the target's own
  // folder, it can be renamed there, and the target's name never shows a half-written file.
  std::snprintf(hidden, sizeof hidden, ".ztconv-%d-", hostProcessId());
  if (!joined(beside, folder, hidden, target + length) || !hostCopyFile(made, beside)) return 0;
  if (hostRename(beside, target)) return 1;
  hostRemove(beside);
  return 0;
}

// The checks before anything runs: the document, its format, the output.
const TranslatorEntry* checkDocument(const char* path, const TranslatorEntry* from, char* real) {
  // real is filled in even when the format is given, since checkOutput compares with it and
  // runModules links to it.
  HostFileInfo info;
  if (!hostRealPath(path, real, ZTCONV_PATH_BYTES) || !hostFileInfo(real, &info)) {
    fail(path, hostErrorText());
    return nullptr;
  }
  if (!info.isRegular) {
    fail(path, "not a file");
    return nullptr;
  }
  if (from != nullptr) return from;
  static uint8_t head[SIGNATURE_BYTES];
  int count = hostReadHead(real, head, SIGNATURE_BYTES);
  if (count < 0) {
    fail(path, hostErrorText());
    return nullptr;
  }
  const char* code = signatureCode(head, count);
  const TranslatorEntry* found = findCode(code);
  if (found == nullptr || !moduleInstalled(found, "F.EXE")) {
    char why[64];
    std::snprintf(why, sizeof why, "no translator in CONFIG.ZTM reads its format (%s)", code);
    fail(path, why);
    return nullptr;
  }
  return found;
}

// The first two refusals hold even with force, which only lets an older file be replaced. Real
// paths are compared for the document itself, so a target that is a symbolic link to it is caught
// too.
int checkOutput(const char* path, const char* real, const char* target, int force) {
  char targetReal[ZTCONV_PATH_BYTES];
  HostFileInfo info;
  bool exists = hostFileInfo(target, &info);
  if (exists && hostRealPath(target, targetReal, sizeof targetReal) &&
      std::strcmp(targetReal, real) == 0)
    return fail(path, "its output would replace the document itself");
  // "a.doc" and "a.wpd" both lead to "a.txt"; the second is refused here.
  if (writtenThisRun(target)) return fail(path, "another document of this run was written there");
  if (exists && info.isDir) return fail(target, "a folder stands there");
  if (exists && !force) return fail(target, "exists (-f replaces it)");
  return 1;
}

// Both modules in the private folder; the output in place. 1, or 0.
int runModules(const char* path, const TranslatorEntry* from, const TranslatorEntry* to,
               const char* real, const char* target, const char* folder) {
  char input[ZTCONV_PATH_BYTES], made[ZTCONV_PATH_BYTES];
  if (!joined(input, folder, "/", INPUT_LINK) || !joined(made, folder, "/", OUTPUT_NAME))
    return fail(path, "name too long");
  // The link needs the resolved path: a relative one would be looked up from inside the private
  // folder.
  if (!hostSymlink(real, input)) return fail(path, hostErrorText());
  bool warned = false;
  int16_t result = runStep(from, "F.EXE", input, folder);
  if (result == MODULE_RESULT_WARNING) warned = true;
  // Tested before the result, so that a stop is reported as one and not as a module's failure. The
  // output is given up even if the module succeeded.
  if (interrupted) return fail(path, "interrupted");
  if (result != 0 && result != MODULE_RESULT_WARNING) return fail(path, moduleResultTexts[result]);
  // The TO module is handed the output's path where the FROM module got its input; both get the
  // same folder for the intermediate file.
  result = runStep(to, "T.EXE", made, folder);
  if (result == MODULE_RESULT_WARNING) warned = true;
  if (interrupted) return fail(path, "interrupted");
  if (result != 0 && result != MODULE_RESULT_WARNING) return fail(path, moduleResultTexts[result]);
  if (!putInPlace(made, target)) return fail(target, hostErrorText());
  // Used only to print the warning; its 0 is dropped because the output is in place.
  if (warned) fail(path, moduleResultTexts[MODULE_RESULT_WARNING]);
  return 1;
}

}  // namespace

int convertDocument(const char* path, const TranslatorEntry* from, const TranslatorEntry* to,
                    const char* outputDir, int force) {
  char real[ZTCONV_PATH_BYTES], target[ZTCONV_PATH_BYTES];
  from = checkDocument(path, from, real);
  if (from == nullptr) return 0;
  if (!outputPath(path, to->extension, outputDir, target)) return fail(path, "name too long");
  if (!checkOutput(path, real, target, force)) return 0;
  char folder[ZTCONV_PATH_BYTES];
  if (!hostMakePrivateDir("ztconv-", folder, sizeof folder)) return fail(path, hostErrorText());
  int ok = runModules(path, from, to, real, target, folder);
  // By now a finished output has left the folder, so this clears the link and the leftovers after
  // success and failure alike.
  removeFolder(folder);
  // Only a success is remembered, so a failed document does not block a later one with the same
  // output path.
  if (ok) remember(target);
  return ok;
}

int conversionInterrupted() { return interrupted; }
