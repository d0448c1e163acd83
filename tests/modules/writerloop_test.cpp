#include "modules/common/writerloop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "modules/common/codes.h"
#include "modules/common/codescan.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"
#include "platform/modfile.h"
#include "platform/modmemory.h"

namespace fs = std::filesystem;

namespace {

// What the routines of the recording table were handed, in order.
std::string events;

void record(const std::string &s) { events += s + ";"; }

int character(uint8_t c) {
  record(std::string("c") + static_cast<char>(c));
  return 1;
}

int control(uint8_t c) {
  record("x" + std::to_string(c));
  return 1;
}

// A scanned code: its name and every parameter as text and value.
int scanned(const uint8_t *name, int number) {
  std::string s(reinterpret_cast<const char *>(name), 3);
  s += "#" + std::to_string(number);
  for (int i = 0; i < writerScanned.count; i++)
    s += " " +
         std::string(reinterpret_cast<const char *>(writerScanned.text[i]),
                     static_cast<size_t>(writerScanned.length[i])) +
         "=" + std::to_string(writerScanned.value[i]);
  if (writerScanned.trailing) s += " trailing";
  record(s);
  return 1;
}

std::string shown;
int show(uint8_t c) {
  shown += c < 0x20 ? '|' : static_cast<char>(c);
  return 1;
}

// An unhandled code reads its own parameters: none may have been taken.
int unhandled(const uint8_t *name, int) {
  shown.clear();
  int ok = scanCodeParameters(&writerScanned, show);
  record("u" + std::string(reinterpret_cast<const char *>(name), 3) + " " + shown);
  return ok;
}

int failing(const uint8_t *, int) { return moduleFail(EXIT_WRITE); }

constexpr WriterCode SCANNED = {scanned, true};

constexpr WriterCodeEntry HANDLED[] = {
    {CODE_UCS, SCANNED}, {CODE_HNL, SCANNED}, {CODE_TAB, SCANNED},
    {CODE_WWW, SCANNED}, {CODE_RSM, SCANNED}, {CODE_EOP, {failing, false}},
};

constexpr WriterTable TABLE = {nullptr, character, control, writerCodes(unhandled, HANDLED)};

class WriterLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = fs::current_path();
    char pattern[] = "/tmp/writerloop_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::current_path(dir);
    modMemorySetLimit(MODMEMORY_UNLIMITED);
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(dir);
  }
  // Runs the loop over bytes read through an input buffer of size bytes.
  int run(const std::string &bytes, int size) {
    {
      std::ofstream out("IN", std::ios::binary);
      out << bytes;
    }
    events.clear();
    moduleExitCode = 0;
    std::string buffer(static_cast<size_t>(size), '\0');
    int in = modFileOpenRead("IN");
    EXPECT_GE(in, 0);
    EXPECT_EQ(inputStart(in, reinterpret_cast<uint8_t *>(buffer.data()), size), 1);
    int ok = runWriterLoop<TABLE>();
    inputStop();
    modFileClose(in);
    return ok;
  }
  fs::path saved;
  fs::path dir;
};

// Every code reaches its routine with the same parameters whether it stands
// whole in the input buffer (taken from there at once) or across refills:
// no parameters, one number, a signed one, one too long for the quick path,
// two of them, WWW carrying an RS, an unhandled code with a nested one.
TEST_F(WriterLoop, CodesReachTheirRoutinesWhereverTheBufferEnds) {
  const std::string input =
      "A\x1b\x1dUCS233\x1f\x1e\x1b\x1dHNL\x1e\x07 \x1b\x1d"
      "BKP1\x1f\x1b\x1dTAB\x1e"
      "2\x1f\x1e\x1b\x1dTAB+3\x1f\x1e\x1b\x1dWWW\x1e\x1e\x1b\x1dRSM1\x1f"
      "22\x1f\x1e\x1b\x1dUCS12345678\x1f\x1e\x1b\x1dUCS9\x1e\x1b\x1dQQQ\x1e"
      "z";
  const std::string expected =
      "cA;UCS#164 233=233;HNL#2;x7;c ;uBKP 1|>2|;TAB#1 +3=3;WWW#122 \x1e=30 trailing;"
      "RSM#57 1=1 22=22;UCS#164 12345678=12345678;UCS#164 9=9 trailing;uQQQ ;cz;";
  for (int size : {1, 2, 3, 5, 6, 7, 9, 11, 13, 17, 8192}) {
    EXPECT_EQ(run(input, size), 1) << size;
    EXPECT_EQ(events, expected) << "buffer of " << size;
    EXPECT_EQ(moduleExitCode, 0);
  }
}

// The loop ends at the first routine that fails, with its exit code, and at
// a broken code (ESC without GS).
TEST_F(WriterLoop, StopsAtTheFirstFailure) {
  EXPECT_EQ(run("a\x1b\x1d"
                "EOP\x1e"
                "b",
                8192),
            0);
  EXPECT_EQ(events, "ca;");
  EXPECT_EQ(moduleExitCode, EXIT_WRITE);
  EXPECT_EQ(run("a\x1bXTAB\x1e"
                "b",
                8192),
            0);
  EXPECT_EQ(events, "ca;");
  EXPECT_EQ(moduleExitCode, EXIT_SYNTAX);
  EXPECT_EQ(run("", 8192), 1);
  EXPECT_EQ(events, "");
}

}  // namespace
