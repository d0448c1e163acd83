/*
 * Runs real children through spawnProgram and checks the status it returns, its refusals (-1) and
 * the screen memory a child can write through an inherited descriptor.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/video.h"

namespace {

int runShell(const char* script) {
  const char* args[] = {"-c", script, nullptr};
  return spawnProgram("/bin/sh", args);
}

TEST(Process, ExitStatusInDosForm) {
  EXPECT_EQ(runShell("exit 0"), 0);
  EXPECT_EQ(runShell("exit 3"), 3);
  EXPECT_EQ(runShell("exit 255"), 255);
  // Death by a signal gives a value above 255, so no exit code can be mistaken for it.
  EXPECT_EQ(runShell("kill -TERM $$"), 0x0100);
}

TEST(Process, CannotStart) {
  const char* none[] = {nullptr};
  EXPECT_EQ(spawnProgram("/nonexistent/QVLWP3F.EXE", none), -1);
  EXPECT_EQ(spawnProgram("", none), -1);
  EXPECT_EQ(spawnProgram("/etc/hostname", none), -1);           // not executable
  std::string longScript = "exit 0 #" + std::string(120, 'x');  // "-c" + blank + 128 > 127
  EXPECT_EQ(runShell(longScript.c_str()), -1);
  // The # makes the padding a shell comment. The tail is 3 + 8 + 116 = 127 characters.
  std::string fits = "exit 7 #" + std::string(116, 'x');  // exactly 127
  EXPECT_EQ(runShell(fits.c_str()), 7);
}

TEST(Process, ChildWritesIntoTheSharedScreen) {
  ASSERT_TRUE(videoOpenShared());
  videoMemory[0] = 'a';
  videoMemory[3998] = 'b';
  ASSERT_NE(std::getenv(VIDEO_FD_VARIABLE), nullptr);
  // Without conv=notrunc, dd would cut the file off at the seek offset before writing.
  EXPECT_EQ(runShell("printf XY | dd of=/proc/self/fd/$ZTMAC_VIDEO_FD bs=1 seek=3998 conv=notrunc "
                     "2>/dev/null"),
            0);
  EXPECT_EQ(videoMemory[0], 'a');  // contents moved into the mapping
  EXPECT_EQ(videoMemory[3998], 'X');
  EXPECT_EQ(videoMemory[3999], 'Y');
}

}  // namespace
