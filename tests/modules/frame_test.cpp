#include "modules/common/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/exceptions.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"
#include "modules/common/output.h"
#include "modules/common/progress.h"
#include "platform/modfile.h"
#include "platform/modmemory.h"
#include "platform/modterm.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Each test runs in a fresh temporary folder as its current directory.
class ModuleFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = fs::current_path();
    char pattern[] = "/tmp/moduleframe_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::current_path(dir);
    modScreenUse(MODSCREEN_NONE);
    modMemorySetLimit(MODMEMORY_UNLIMITED);
    modFileInjectFault("", MODFILE_FAULT_NONE);
    moduleExitCode = 0;
  }
  void TearDown() override {
    modMemorySetLimit(MODMEMORY_UNLIMITED);
    modFileInjectFault("", MODFILE_FAULT_NONE);
    fs::current_path(saved);
    fs::remove_all(dir);
  }
  // Runs the frame with a command line given as words.
  int run(std::vector<std::string> words, int role, int (*convert)()) {
    words.insert(words.begin(), "module");
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return moduleRun(static_cast<int>(words.size()), argv.data(), "Word Perfect 3.0 ", role,
                     convert);
  }
  fs::path saved;
  fs::path dir;
};

// A conversion that copies the input to the output unchanged.
int copyConversion() {
  uint8_t b;
  while (readInputByte(&b))
    if (!writeOutputByte(b)) return 0;
  return moduleExitCode == 0;
}

int droppingConversion() {
  moduleDroppedCharacters = 1;
  return copyConversion();
}

// A TO conversion that copies and lists one unhandled code.
int listingConversion() {
  const uint8_t bkp[3] = {'B', 'K', 'P'};
  return copyConversion() && exceptionRecordStart(outputPosition(), bkp) && exceptionRecordEnd();
}

// A conversion that waits for a byte the file never brings, and one that
// does not look at the reads' failure: the frame still ends with it.
int pastEndConversion() {
  uint8_t b;
  for (int i = 0; i < 100 && moduleExitCode == 0; i++) readInputByte(&b);
  return moduleExitCode == 0;
}

int carelessConversion() {
  uint8_t b;
  for (int i = 0; i < 100; i++) readInputByte(&b);
  return 1;
}

// A conversion that copies its input and then meets a broken code.
int copyThenFailConversion() {
  copyConversion();
  return moduleFail(EXIT_SYNTAX);
}

// A failed run leaves no output that looks like a result: an output file
// that was there stays as it was (also past several buffer halves of new
// output), a new one is not made; the input and the intermediate file stay.
// A run that cannot open its input changes no file at all.
TEST_F(ModuleFrame, AFailedRunLeavesTheOutputAsItWas) {
  for (size_t length : {size_t{9}, size_t{30000}}) {
    std::string text(length, 'x');
    text[0] = 'D';
    writeFile("DOC", text);
    fs::remove("QVL99INT.TMP");
    EXPECT_EQ(run({"DOC", "/B", "/N"}, MODULE_FROM, copyThenFailConversion), EXIT_SYNTAX);
    EXPECT_FALSE(fs::exists("QVL99INT.TMP"));
    writeFile("QVL99INT.TMP", "old intermediate");
    EXPECT_EQ(run({"DOC", "/B", "/N"}, MODULE_FROM, copyThenFailConversion), EXIT_SYNTAX);
    EXPECT_EQ(readFile("QVL99INT.TMP"), "old intermediate");
    writeFile("QVL99INT.TMP", text);
    writeFile("KEEP.WP", "kept");
    EXPECT_EQ(run({"KEEP.WP", "/B", "/N"}, MODULE_TO, copyThenFailConversion), EXIT_SYNTAX);
    EXPECT_EQ(readFile("KEEP.WP"), "kept");
    EXPECT_EQ(run({"NEW.WP", "/B", "/N"}, MODULE_TO, copyThenFailConversion), EXIT_SYNTAX);
    EXPECT_FALSE(fs::exists("NEW.WP"));
    EXPECT_TRUE(fs::exists("DOC") && fs::exists("QVL99INT.TMP"));
  }
  // No intermediate file: the document is not touched, nor the exception list.
  fs::remove("QVL99INT.TMP");
  writeFile("EXCEPT.LST", "old list");
  EXPECT_EQ(run({"KEEP.WP", "/B", "/N"}, MODULE_TO, copyConversion), EXIT_OPEN_INTERMEDIATE);
  EXPECT_EQ(run({"KEEP.WP", "/PE", "/B"}, MODULE_TO, copyConversion), EXIT_OPEN_INTERMEDIATE);
  EXPECT_EQ(readFile("KEEP.WP"), "kept");
  EXPECT_EQ(readFile("EXCEPT.LST"), "old list");
  // No document: the intermediate file is not touched.
  writeFile("QVL99INT.TMP", "old intermediate");
  EXPECT_EQ(run({"MISSING.WP", "/B", "/N"}, MODULE_FROM, copyConversion), EXIT_OPEN_DOCUMENT);
  EXPECT_EQ(readFile("QVL99INT.TMP"), "old intermediate");
  // Nothing is left beside the files either.
  int entries = 0;
  for (const auto &e : fs::directory_iterator("."))
    entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0);
}

// A successful run replaces an existing output: through a symbolic link the
// file it points to, keeping its permissions; a device is written in place.
TEST_F(ModuleFrame, ASuccessfulRunReplacesTheOutput) {
  writeFile("QVL99INT.TMP", "new");
  writeFile("real.wp", "old old old");
  fs::permissions("real.wp",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.wp", "LINK.WP");
  EXPECT_EQ(run({"LINK.WP", "/B", "/N"}, MODULE_TO, copyConversion), EXIT_OK);
  EXPECT_TRUE(fs::is_symlink("LINK.WP"));
  EXPECT_EQ(readFile("real.wp"), "new");
  EXPECT_EQ(fs::status("real.wp").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  if (fs::exists("/dev/null")) {
    writeFile("QVL99INT.TMP", "new");
    EXPECT_EQ(run({"/dev/null", "/B", "/N"}, MODULE_TO, copyConversion), EXIT_OK);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
}

TEST_F(ModuleFrame, OptionTable) {
  struct Case {
    std::vector<std::string> options;
    uint16_t bits;
  } cases[] = {
      {{"/b", "/n"}, OPTION_BELOW_CURSOR | OPTION_NO_PROGRESS},
      {{"/Bxyz", "/O"}, OPTION_BELOW_CURSOR | OPTION_O},
      {{"/B", "/X", "B", "-N"}, OPTION_BELOW_CURSOR},  // unknown arguments are ignored
      {{"/pe", "/pc"}, 0x0028},
      {{"/P=LIST.TXT", "/I", "/D", "/V"}, 0x0008 | 0x0002 | 0x0004 | 0x0100},
      {{"/t=x", "/f=y"}, 0x0010 | 0x0200},
      {{"/Pexyz", "/pcq"}, 0x0028},
      {{"/B", "/PE /n"},
       OPTION_BELOW_CURSOR | 0x0008 | OPTION_NO_PROGRESS},  // words of one argument
  };
  for (const Case &c : cases) {
    std::vector<std::string> words = {"module", "DOC"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    ASSERT_EQ(parseModuleArguments(static_cast<int>(argv.size()), argv.data()), 1);
    EXPECT_EQ(moduleOptions, c.bits) << c.options[0];
  }
}

TEST_F(ModuleFrame, OptionValuesAndTheDirectoryRule) {
  struct Case {
    const char *option;
    const char *intermediate;
    const char *exceptions;
    const char *definitions;
  } cases[] = {
      {"/T=sub\\", "SUB\\QVL99INT.TMP", "EXCEPT.LST", "QVLDEF.LST"},
      // The value is upper-cased with the option; a host path keeps its case.
      {"/t=C:\\Work\\Conv.tmp", "C:\\WORK\\CONV.TMP", "EXCEPT.LST", "QVLDEF.LST"},
      {"/T=/tmp/Mixed/", "/tmp/Mixed/QVL99INT.TMP", "EXCEPT.LST", "QVLDEF.LST"},
      {"/p=c:/Logs/a.lst", "QVL99INT.TMP", "c:/Logs/a.lst", "QVLDEF.LST"},
      {"/P=logs\\", "QVL99INT.TMP", "LOGS\\EXCEPT.LST", "QVLDEF.LST"},
      {"/F=d\\", "QVL99INT.TMP", "EXCEPT.LST", "D\\QVLDEF.LST"},
      // "/PE" comes before "/P=" in the table: no value is taken.
      {"/PE=x", "QVL99INT.TMP", "EXCEPT.LST", "QVLDEF.LST"},
  };
  for (const Case &c : cases) {
    std::string a = "module", b = "DOC", o = c.option, n = "/N";
    char *argv[] = {a.data(), b.data(), o.data(), n.data()};
    ASSERT_EQ(parseModuleArguments(4, argv), 1);
    EXPECT_STREQ(intermediateName, c.intermediate) << c.option;
    EXPECT_STREQ(exceptionListName, c.exceptions) << c.option;
    EXPECT_STREQ(definitionListName, c.definitions) << c.option;
  }
  // A value longer than the name buffer is cut, the directory rule too.
  std::string a = "module", b = "DOC", n = "/N";
  std::string longValue = "/T=" + std::string(100, 'd') + "\\";
  char *argv[] = {a.data(), b.data(), longValue.data(), n.data()};
  ASSERT_EQ(parseModuleArguments(4, argv), 1);
  EXPECT_EQ(std::string(intermediateName), std::string(MODULE_NAME_MAX, 'D'));
  std::string dirValue = "/T=" + std::string(75, 'd') + "\\";
  argv[2] = dirValue.data();
  ASSERT_EQ(parseModuleArguments(4, argv), 1);
  EXPECT_EQ(std::string(intermediateName), std::string(75, 'D') + "\\QVL9");
}

TEST_F(ModuleFrame, ExactlyOneOptionAndTheVersionQuery) {
  writeFile("DOC", "text");
  EXPECT_EQ(run({"DOC", "/B"}, MODULE_FROM, copyConversion), EXIT_ARGUMENTS);
  EXPECT_FALSE(fs::exists("QVL99INT.TMP"));
  EXPECT_EQ(run({"?", "/B"}, MODULE_FROM, copyConversion), EXIT_ARGUMENTS);
  // An empty option field behind "/B" is no option: still exactly one.
  EXPECT_EQ(run({"DOC", "/B", ""}, MODULE_FROM, copyConversion), EXIT_ARGUMENTS);
  EXPECT_EQ(run({"DOC", " /B  "}, MODULE_FROM, copyConversion), EXIT_ARGUMENTS);

  testing::internal::CaptureStdout();
  int code = run({"?"}, MODULE_FROM, copyConversion);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "QUORVEL Module version = Word Perfect 3.0 ");
  EXPECT_EQ(code, EXIT_VERSION);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run({"?x", "/B", "/N"}, MODULE_TO, copyConversion), EXIT_VERSION);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fs::exists("QVL99INT.TMP"));

  // A document alone, or with "/B" and "/O", runs.
  EXPECT_EQ(run({"DOC"}, MODULE_FROM, copyConversion), EXIT_OK);
  EXPECT_EQ(readFile("QVL99INT.TMP"), "text");
  fs::remove("QVL99INT.TMP");
  EXPECT_EQ(run({"DOC", "/B", "/O"}, MODULE_FROM, copyConversion), EXIT_OK);
  EXPECT_EQ(readFile("QVL99INT.TMP"), "text");
}

TEST_F(ModuleFrame, RunsOfBothRolesAndTheirExitCodes) {
  writeFile("LETTER.WP", "Dear");
  fs::create_directory("sub");
  // FROM: "/T=" with a trailing "\" puts the intermediate file into sub.
  EXPECT_EQ(run({"LETTER.WP", "/T=sub\\", "/N"}, MODULE_FROM, copyConversion), EXIT_OK);
  EXPECT_EQ(readFile("sub/QVL99INT.TMP"), "Dear");
  EXPECT_TRUE(fs::exists("LETTER.WP"));
  // TO: the same option finds it; the intermediate file is deleted at the end.
  EXPECT_EQ(run({"OUT.WP", "/T=sub\\", "/N"}, MODULE_TO, copyConversion), EXIT_OK);
  EXPECT_EQ(readFile("OUT.WP"), "Dear");
  EXPECT_FALSE(fs::exists("sub/QVL99INT.TMP"));

  // "/D" deletes the source after a successful FROM run.
  EXPECT_EQ(run({"LETTER.WP", "/D", "/N"}, MODULE_FROM, copyConversion), EXIT_OK);
  EXPECT_FALSE(fs::exists("LETTER.WP"));
  // A TO run that dropped characters ends with 12, its work done.
  EXPECT_EQ(run({"OUT2.WP", "/B", "/N"}, MODULE_TO, droppingConversion), EXIT_DROPPED);
  EXPECT_EQ(readFile("OUT2.WP"), "Dear");
  EXPECT_FALSE(fs::exists("QVL99INT.TMP"));

  // Open failures: document 1, intermediate 3, exception list 6; nothing deleted.
  EXPECT_EQ(run({"MISSING.WP", "/B", "/N"}, MODULE_FROM, copyConversion), EXIT_OPEN_DOCUMENT);
  writeFile("LETTER.WP", "x");
  EXPECT_EQ(run({"LETTER.WP", "/T=nodir\\", "/N"}, MODULE_FROM, copyConversion),
            EXIT_OPEN_INTERMEDIATE);
  EXPECT_EQ(run({"OUT.WP", "/B", "/N"}, MODULE_TO, copyConversion), EXIT_OPEN_INTERMEDIATE);
  writeFile("QVL99INT.TMP", "y");
  EXPECT_EQ(run({"nodir/OUT.WP", "/B", "/N"}, MODULE_TO, copyConversion), EXIT_OPEN_DOCUMENT);
  EXPECT_EQ(run({"OUT.WP", "/P=nodir\\", "/N"}, MODULE_TO, copyConversion), EXIT_OPEN_EXCEPTIONS);
  EXPECT_TRUE(fs::exists("QVL99INT.TMP"));
  // Too little memory for buffers of 2048 bytes.
  modMemorySetLimit(3 * (2048 + 16) + 5999);
  EXPECT_EQ(run({"OUT.WP", "/B", "/N"}, MODULE_TO, copyConversion), EXIT_MEMORY);
  EXPECT_TRUE(fs::exists("QVL99INT.TMP"));
}

// The failures a disk, the memory or the file can bring, each with its code.
TEST_F(ModuleFrame, FailuresEndWithTheirExitCodes) {
  const std::string here = fs::current_path().string() + "/";
  struct Case {
    const char *name;
    std::vector<std::string> words;
    int role;
    int (*convert)();
    const char *faultyFile;  // opened with an injected fault
    int fault;
    int code;
  } cases[] = {
      {"read error",
       {"DOC", "/B", "/N"},
       MODULE_FROM,
       copyConversion,
       "DOC",
       MODFILE_FAULT_READ,
       EXIT_READ},
      {"a directory is no document",
       {"DIR", "/B", "/N"},
       MODULE_FROM,
       copyConversion,
       "",
       0,
       EXIT_OPEN_DOCUMENT},
      {"write error",
       {"OUT.WP", "/B", "/N"},
       MODULE_TO,
       copyConversion,
       "OUT.WP",
       MODFILE_FAULT_WRITE,
       EXIT_WRITE},
      {"disk full", {"/dev/full", "/B", "/N"}, MODULE_TO, copyConversion, "", 0, EXIT_DISK_FULL},
      {"list write error",
       {"OUT.WP", "/PE", "/N"},
       MODULE_TO,
       listingConversion,
       "EXCEPT.LST",
       MODFILE_FAULT_WRITE,
       EXIT_WRITE_EXCEPTIONS},
      {"list disk full",
       {"OUT.WP", "/P=/dev/full", "/N"},
       MODULE_TO,
       listingConversion,
       "",
       0,
       EXIT_WRITE},
      {"past the end", {"OUT.WP", "/B", "/N"}, MODULE_TO, pastEndConversion, "", 0, EXIT_SYNTAX},
      {"past the end unnoticed",
       {"OUT.WP", "/B", "/N"},
       MODULE_TO,
       carelessConversion,
       "",
       0,
       EXIT_SYNTAX},
  };
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_directory("DIR");
  for (const Case &c : cases) {
    writeFile("DOC", "some text");
    writeFile("QVL99INT.TMP", "some text");
    modFileInjectFault((here + c.faultyFile).c_str(),
                       c.faultyFile[0] ? c.fault : MODFILE_FAULT_NONE);
    EXPECT_EQ(run(c.words, c.role, c.convert), c.code) << c.name;
    modFileInjectFault("", MODFILE_FAULT_NONE);
    // Nothing is deleted after a failure.
    EXPECT_TRUE(fs::exists("DOC") && fs::exists("QVL99INT.TMP")) << c.name;
  }
}

// Creating a file the run also reads would wipe it: the run refuses instead.
TEST_F(ModuleFrame, NoFileIsCreatedOverOneTheRunReads) {
  struct Case {
    std::vector<std::string> words;
    int role;
    int code;
  } cases[] = {
      {{"DOC", "/T=doc", "/N"}, MODULE_FROM, EXIT_OPEN_INTERMEDIATE},
      {{"qvl99int.tmp", "/B", "/N"}, MODULE_TO, EXIT_OPEN_DOCUMENT},
      {{"OUT.WP", "/P=QVL99INT.TMP", "/B"}, MODULE_TO, EXIT_OPEN_EXCEPTIONS},
      {{"OUT.WP", "/B", "/P=out.wp"}, MODULE_TO, EXIT_OPEN_EXCEPTIONS},
  };
  for (const Case &c : cases) {
    writeFile("DOC", "document");
    writeFile("QVL99INT.TMP", "intermediate");
    writeFile("OUT.WP", "old target");
    EXPECT_EQ(run(c.words, c.role, copyConversion), c.code) << c.words[0] << " " << c.words[1];
    EXPECT_EQ(readFile("DOC"), "document");
    EXPECT_EQ(readFile("QVL99INT.TMP"), "intermediate");
  }
  EXPECT_EQ(readFile("OUT.WP"), "old target");
}

TEST_F(ModuleFrame, DosNamesGoThroughTheDriveMapping) {
  fs::create_directories("Work/Sub");
  writeFile("Work/Letter.wp", "Dear");
  setenv("ZTMAC_DRIVE_D", dir.c_str(), 1);
  // A drive letter, "\" between the folders, names in any case.
  EXPECT_EQ(run({"d:\\work\\LETTER.WP", "/T=D:\\WORK\\SUB\\", "/N"}, MODULE_FROM, copyConversion),
            EXIT_OK);
  EXPECT_EQ(readFile("Work/Sub/QVL99INT.TMP"), "Dear");
  fs::current_path("Work");
  EXPECT_EQ(run({"NEW.WP", "/T=sub\\", "/N"}, MODULE_TO, copyConversion), EXIT_OK);
  EXPECT_EQ(readFile("NEW.WP"), "Dear");
  EXPECT_FALSE(fs::exists("Sub/QVL99INT.TMP"));
  // An unmapped drive names no file.
  writeFile("QVL99INT.TMP", "x");
  EXPECT_EQ(run({"F:\\NEW.WP", "/B", "/N"}, MODULE_TO, copyConversion), EXIT_OPEN_DOCUMENT);
  unsetenv("ZTMAC_DRIVE_D");
}

// Where memory allows, the buffers are large (fewer system calls); else
// 8192 bytes, shrinking by 2048 until they fit.
TEST_F(ModuleFrame, BuffersShrinkBy2048UntilTheyFit) {
  writeFile("IN", "abc");
  int in = modFileOpenRead("IN");
  int out = modFileCreate("OUT");
  struct Case {
    uint64_t limit;
    int size;
  } cases[] = {
      {MODMEMORY_UNLIMITED, MODULE_BUFFER_LARGE},
      {3 * (MODULE_BUFFER_LARGE + 16) + 6000, MODULE_BUFFER_LARGE},
      {3 * (MODULE_BUFFER_LARGE + 16) + 5999, 8192},
      {3 * (8192 + 16) + 6000, 8192},
      {3 * (8192 + 16) + 5999, 6144},
      {3 * (2048 + 16) + 6000, 2048},
  };
  for (const Case &c : cases) {
    modMemorySetLimit(c.limit);
    moduleExitCode = 0;
    ASSERT_EQ(setupModuleBuffers(in, out), 1);
    EXPECT_EQ(moduleBufferSize, c.size);
    freeModuleBuffers();
    EXPECT_EQ(modMemoryHeld(), 0u);
    modFileSeek(in, 0);
  }
  modMemorySetLimit(3 * (2048 + 16) + 5999);
  moduleExitCode = 0;
  EXPECT_EQ(setupModuleBuffers(in, out), 0);
  EXPECT_EQ(moduleExitCode, EXIT_MEMORY);
  EXPECT_EQ(modMemoryHeld(), 0u);  // nothing left taken
  modFileClose(in);
  modFileClose(out);
}

TEST_F(ModuleFrame, InputPushBackAndReadsPastTheEnd) {
  writeFile("IN", "xy");
  int in = modFileOpenRead("IN");
  uint8_t block[4];
  ASSERT_EQ(inputStart(in, block, 4), 1);
  uint8_t b = 0;
  ASSERT_EQ(readInputByte(&b), 1);
  EXPECT_EQ(b, 'x');
  // Put back more than the stack's first room: last put back is read first.
  for (int i = 0; i < 4500; i++) ASSERT_EQ(pushBackInput(static_cast<uint8_t>(i)), 1);
  for (int i = 4499; i >= 0; i--) {
    ASSERT_EQ(readInputByte(&b), 1);
    ASSERT_EQ(b, static_cast<uint8_t>(i));
  }
  ASSERT_EQ(readInputByte(&b), 1);
  EXPECT_EQ(b, 'y');
  EXPECT_EQ(inputAtEnd(), 1);
  for (int i = 1; i < INPUT_PAST_END_LIMIT; i++) {
    b = 0;
    EXPECT_EQ(readInputByte(&b), 0);
    EXPECT_EQ(b, ' ');
    EXPECT_EQ(moduleExitCode, 0) << i;
  }
  EXPECT_EQ(pushBackInput('z'), 1);  // a byte put back is still read at the end
  EXPECT_EQ(readInputByte(&b), 1);
  EXPECT_EQ(b, 'z');
  EXPECT_EQ(readInputByte(&b), 0);
  EXPECT_EQ(b, ' ');
  EXPECT_EQ(moduleExitCode, EXIT_SYNTAX);  // the 25th read past the end
  inputStop();
  modFileClose(in);
}

TEST_F(ModuleFrame, PushBackThatCannotGrowFails) {
  writeFile("IN", "xy");
  int in = modFileOpenRead("IN");
  uint8_t block[4];
  // Room for the first 2000 bytes and, beside them, the stack grown by
  // 1000: the next growth (4000 beside 3000) does not fit.
  modMemorySetLimit(2000 + 3000);
  ASSERT_EQ(inputStart(in, block, 4), 1);
  for (int i = 0; i < 3000; i++) ASSERT_EQ(pushBackInput('a'), 1) << i;
  EXPECT_EQ(pushBackInput('b'), 0);
  EXPECT_EQ(moduleExitCode, EXIT_MEMORY);
  // The stack is as it was: its bytes, then the file.
  uint8_t b = 0;
  for (int i = 0; i < 3000; i++) ASSERT_EQ(readInputByte(&b) == 1 && b == 'a', true) << i;
  ASSERT_EQ(readInputByte(&b), 1);
  EXPECT_EQ(b, 'x');
  inputStop();
  modFileClose(in);
  EXPECT_EQ(modMemoryHeld(), 0u);
}

TEST_F(ModuleFrame, TruncatedCodeEndsWithSyntaxError) {
  // A code whose RS never comes: the parameter reader gets blanks past the
  // end until the 25th read stops it.
  writeFile("QVL99INT.TMP",
            "\x1b\x1d"
            "RSM12");
  int in = modFileOpenRead("QVL99INT.TMP");
  uint8_t block[64];
  ASSERT_EQ(inputStart(in, block, 64), 1);
  uint8_t b;
  ASSERT_EQ(readInputByte(&b), 1);
  uint8_t name[3];
  int number = 0;
  ASSERT_EQ(readCodeName(name, &number), 1);
  EXPECT_EQ(number, CODE_RSM);
  int value = 0;
  uint8_t ender = 0;
  EXPECT_EQ(readDecimalParameter(&value, &ender), 0);
  EXPECT_EQ(moduleExitCode, EXIT_SYNTAX);
  EXPECT_EQ(inputPastEndReads(), INPUT_PAST_END_LIMIT);
  inputStop();
  modFileClose(in);
}

TEST_F(ModuleFrame, TakeBackReachesIntoAWrittenHalf) {
  int out = modFileCreate("OUT");
  uint8_t first[4], second[4];
  outputStart(out, first, second, 4);
  const std::string text = "ABCDEFGHIJKLMN";  // 14 bytes: 8 reach the file
  ASSERT_EQ(writeOutputBytes(reinterpret_cast<const uint8_t *>(text.data()), 14), 1);
  EXPECT_EQ(readFile("OUT"), "ABCDEFGH");
  EXPECT_EQ(outputPosition(), 14u);
  // Taking back 11 bytes runs through both halves in memory and then
  // reads the written halves back from the file.
  std::string taken;
  for (int i = 0; i < 11; i++) {
    uint8_t b = 0;
    ASSERT_EQ(takeBackOutputByte(&b), 1) << i;
    taken += static_cast<char>(b);
  }
  EXPECT_EQ(taken, "NMLKJIHGFED");
  EXPECT_EQ(outputPosition(), 3u);
  ASSERT_EQ(writeOutputBytes(reinterpret_cast<const uint8_t *>("xyz"), 3), 1);
  ASSERT_EQ(flushOutput(), 1);
  // The file holds the new bytes only: what was taken back is cut off.
  EXPECT_EQ(readFile("OUT"), "ABCxyz");
  for (int i = 0; i < 6; i++) {
    uint8_t b;
    ASSERT_EQ(takeBackOutputByte(&b), 1);
  }
  uint8_t b = '?';
  EXPECT_EQ(takeBackOutputByte(&b), 0);  // nothing before the start
  EXPECT_EQ(b, '?');
  EXPECT_EQ(moduleExitCode, 0);
  outputStop();
  modFileClose(out);
}

TEST_F(ModuleFrame, WrittenCodes) {
  int out = modFileCreate("OUT");
  uint8_t first[32], second[32];
  outputStart(out, first, second, 32);
  ASSERT_TRUE(writeCodeStart(CODE_HF1) && writeHexParameter(0x0A) && writeDecimalParameter(3) &&
              writeDecimalParameter(255) &&
              writeTextParameter(reinterpret_cast<const uint8_t *>("ab"), 2) && writeCodeEnd());
  ASSERT_TRUE(writeCode(CODE_FN) && writeHexCode(0xE5) && writeRawCode(CTL_RS));
  ASSERT_EQ(flushOutput(), 1);
  EXPECT_EQ(readFile("OUT"),
            "\x1b\x1dHF10A\x1f"
            "3\x1f"
            "255\x1f"
            "ab\x1f\x1e"
            "\x1b\x1d"
            "FN \x1e"
            "\x1b\x1dHEXE5\x1e"
            "\x1b\x1dWWW\x1e\x1e");
  outputStop();
  modFileClose(out);
}

TEST_F(ModuleFrame, ReadParameters) {
  writeFile("IN",
            "\x1d"
            "HEX"
            "A9\x1e"
            "-3\x1f"
            "0A\x1f"
            "long text\x1f"
            "7\x1e"
            "\x1d"
            "FNQ"
            "\x1e"
            "X");
  int in = modFileOpenRead("IN");
  uint8_t block[8];
  ASSERT_EQ(inputStart(in, block, 8), 1);
  uint8_t name[3];
  int number = 0, value = 0, length = 0;
  uint8_t ender = 0;
  uint8_t text[4];
  ASSERT_EQ(readCodeName(name, &number), 1);
  EXPECT_EQ(number, CODE_HEX);
  ASSERT_EQ(readHexParameter(&value, &ender), 1);
  EXPECT_EQ(value, 0xA9);
  EXPECT_EQ(ender, CTL_RS);
  ASSERT_EQ(readDecimalParameter(&value, &ender), 1);
  EXPECT_EQ(value, -3);
  EXPECT_EQ(ender, CTL_US);
  ASSERT_EQ(readHexParameter(&value, &ender), 1);
  EXPECT_EQ(value, 0x0A);
  ASSERT_EQ(readTextParameter(text, 4, &length, &ender), 1);  // cut to the buffer
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(text), 4), "long");
  EXPECT_EQ(ender, CTL_US);
  ASSERT_EQ(readDecimalParameter(&value, &ender), 1);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(ender, CTL_RS);
  ASSERT_EQ(readCodeName(name, &number), 1);
  EXPECT_EQ(number, CODE_UNKNOWN);
  uint8_t b;
  ASSERT_EQ(readInputByte(&b), 1);
  EXPECT_EQ(b, CTL_RS);
  // A code start without GS breaks the format.
  EXPECT_EQ(readCodeName(name, &number), 0);
  EXPECT_EQ(moduleExitCode, EXIT_SYNTAX);
  inputStop();
  modFileClose(in);
}

TEST_F(ModuleFrame, ExceptionListBytes) {
  const uint8_t bkp[3] = {'B', 'K', 'P'};
  const std::string header =
      std::string("QUORVEL Exception List ") + '\0' + "\r\nFor file ==> LETTER.WP\r\n\r\n";
  const std::string record = "At location        42 in file ==>   <BKP1|2|<>>\r\n";
  auto writeRecord = [&]() {
    ASSERT_EQ(exceptionRecordStart(42, bkp), 1);
    for (uint8_t b : {uint8_t('1'), CTL_US, uint8_t('2'), CTL_US, CTL_GS})
      ASSERT_EQ(exceptionRecordByte(b), 1);
    ASSERT_EQ(exceptionRecordNested(), 1);
    ASSERT_EQ(exceptionRecordEnd(), 1);
  };
  // Created: a list without records stays empty.
  ASSERT_EQ(exceptionListOpen("EXCEPT.LST", 1, "LETTER.WP"), 1);
  ASSERT_EQ(exceptionListClose(), 1);
  EXPECT_EQ(readFile("EXCEPT.LST"), "");
  ASSERT_EQ(exceptionListOpen("EXCEPT.LST", 1, "LETTER.WP"), 1);
  writeRecord();
  writeRecord();
  ASSERT_EQ(exceptionListClose(), 1);
  EXPECT_EQ(readFile("EXCEPT.LST"), header + record + record);
  // Appended: a run without records leaves it unchanged; one with records
  // adds its own header first.
  ASSERT_EQ(exceptionListOpen("EXCEPT.LST", 0, "LETTER.WP"), 1);
  ASSERT_EQ(exceptionListClose(), 1);
  EXPECT_EQ(readFile("EXCEPT.LST"), header + record + record);
  ASSERT_EQ(exceptionListOpen("EXCEPT.LST", 0, "LETTER.WP"), 1);
  writeRecord();
  ASSERT_EQ(exceptionListClose(), 1);
  EXPECT_EQ(readFile("EXCEPT.LST"), header + record + record + header + record);
  // Created anew with "/B": the old contents go.
  ASSERT_EQ(exceptionListOpen("EXCEPT.LST", 1, "LETTER.WP"), 1);
  ASSERT_EQ(exceptionListClose(), 1);
  EXPECT_EQ(readFile("EXCEPT.LST"), "");
}

TEST_F(ModuleFrame, FrameOpensTheExceptionListForTo) {
  writeFile("EXCEPT.LST", "old");
  writeFile("QVL99INT.TMP", "a");
  // "/PE" without "/B" appends: an unused list is unchanged.
  EXPECT_EQ(run({"OUT.WP", "/PE", "/N"}, MODULE_TO, copyConversion), EXIT_OK);
  EXPECT_EQ(readFile("EXCEPT.LST"), "old");
  writeFile("QVL99INT.TMP", "a");
  EXPECT_EQ(run({"OUT.WP", "/B", "/N", "/PE"}, MODULE_TO, copyConversion), EXIT_OK);
  EXPECT_EQ(readFile("EXCEPT.LST"), "");
  // The FROM role never opens it.
  writeFile("DOC", "a");
  EXPECT_EQ(run({"DOC", "/P=nodir\\", "/N"}, MODULE_FROM, copyConversion), EXIT_OK);
}

}  // namespace
