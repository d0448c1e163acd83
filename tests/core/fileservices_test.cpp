// File search, file stamps and the settings save, on real temporary folders.
#include "core/fileservices.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings.h"
#include "core/state.h"
#include "platform/dosfs.h"
#include "tests/platform/temp_drive.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed before the function returns and the next
// step sees the whole text. An existing file is cut to nothing first, which lets a test put a
// changed program file back.
void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Sizes the string from the file and fills it in one read, zero bytes included. The file must
// exist, since file_size() throws otherwise.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string text(fs::file_size(p), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// A folder mapped as drive D:, the working directory D:\WORK inside it.
class FileServices : public ::testing::Test {
 protected:
  void SetUp() override {
    tempDriveCreate(&tempDrive, "fileservices");
    root = tempDrive.root;
    fs::create_directories(root / "work");
    fs::create_directories(root / "bin1");
    fs::create_directories(root / "bin2");
    savedPath = getenv("PATH") ? getenv("PATH") : "";
    tempDriveMap(&tempDrive, 'D', root);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    tempDriveEnter(root / "work");
    savedSettings = settings;
    resultCode = 0;
  }
  void TearDown() override {
    settings = savedSettings;
    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    tempDriveRemove(&tempDrive);
  }
  void setPath(const std::string& value) { setenv("PATH", value.c_str(), 1); }
  std::string found(const char* name) {
    char result[CANDIDATE_BYTES] = "junk";
    int ok = findOnPath(name, result, sizeof result);
    EXPECT_EQ(ok, result[0] != '\0') << name;
    return result;
  }
  TempDrive tempDrive;
  fs::path root;
  std::string savedPath;
  SettingsBlock savedSettings;
};

TEST_F(FileServices, FindOnPathLooksHereThenAlongPath) {
  writeFile(root / "bin2" / "tool", "x");
  writeFile(root / "bin1" / "other.exe", "x");
  // BIN1 comes before BIN2 in PATH, so a search that accepted a directory would return
  // D:\BIN1\TOOL instead of the file.
  fs::create_directory(root / "bin1" / "TOOL");  // directories do not count
  std::string longElement = root.string();
  // 26 elements of 6 characters, /dir10 to /dir35, add 156 characters to the root. As this is the
  // first element of PATH, the finds below also show that the search goes on after a candidate
  // that is too long.
  for (int i = 0; i < 26; ++i) longElement += "/dir" + std::to_string(10 + i);
  fs::create_directories(longElement);
  writeFile(fs::path(longElement) / "deep", "x");
  setPath(longElement + ":" + (root / "bin1").string() + ":" + (root / "bin2").string());
  EXPECT_EQ(found("TOOL"), "D:\\BIN2\\TOOL");
  EXPECT_EQ(found("OTHER.EXE"), "D:\\BIN1\\OTHER.EXE");
  EXPECT_EQ(found("DEEP"), "");  // its candidate does not fit: passed over
  EXPECT_EQ(found("NOSUCH"), "");
  writeFile(root / "work" / "Tool", "here");
  EXPECT_EQ(found("TOOL"), "TOOL");  // the current directory wins
  // An empty element is the root of the current drive.
  writeFile(root / "rooted", "x");
  EXPECT_EQ(found("ROOTED"), "");
  // No element named the root folder in the search just above, so ROOTED was not found. Two colons
  // in a row make the empty element, and the result carries no drive letter.
  setPath((root / "bin1").string() + "::" + (root / "bin2").string());
  EXPECT_EQ(found("ROOTED"), "\\ROOTED");
  setPath(root.string());  // D:\ gets its "\" all the same
  EXPECT_EQ(found("ROOTED"), "D:\\\\ROOTED");
  // Without PATH only the current directory is left, and D:\WORK holds no ROOTED.
  unsetenv("PATH");
  EXPECT_EQ(found("ROOTED"), "");
  // TOOL is in the current directory, but its four letters and the closing zero need five bytes.
  char tiny[4];
  EXPECT_FALSE(findOnPath("TOOL", tiny, sizeof tiny));
}

TEST_F(FileServices, FileStamps) {
  writeFile(root / "work" / "a.txt", "x");
  // DOS packing: hours from bit 11, minutes from bit 5, seconds halved, so the 4 means 8 seconds
  // and the time is 09:30:08. The date holds the years since 1980 from bit 9, the month from bit 5
  // and the day: 21, 9 and 11.
  uint16_t time = (9 << 11) | (30 << 5) | 4, date = ((2001 - 1980) << 9) | (9 << 5) | 11;
  // The first entry is the access time, left as it is by UTIME_OMIT; the second is the
  // modification time, the one a file stamp reads.
  struct timespec t[2] = {{0, UTIME_OMIT}, {dosHostTimeFromStamp(time, date), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root / "work" / "a.txt").c_str(), t, 0), 0);
  uint16_t gotTime = 1, gotDate = 1;
  EXPECT_TRUE(readFileStamp("A.TXT", &gotTime, &gotDate));
  EXPECT_EQ(gotTime, time);
  EXPECT_EQ(gotDate, date);
  // Values that no earlier step produced: a failed read must leave both outputs untouched.
  uint16_t keptTime = 77, keptDate = 88;
  EXPECT_FALSE(readFileStamp("MISSING.TXT", &keptTime, &keptDate));
  EXPECT_EQ(keptTime, 77);
  EXPECT_EQ(keptDate, 88);
  int h;
  ASSERT_TRUE(dosCreate("B.TXT", 0, &h));
  // The stamp is set before the write on purpose. A host write moves the modification time to now,
  // so the stamp has to outlast both the write and the close.
  EXPECT_TRUE(setFileStamp(h, time, date));
  uint32_t n;
  EXPECT_TRUE(dosWrite(h, "abc", 3, &n));
  gotTime = gotDate = 0;
  EXPECT_TRUE(getFileStamp(h, &gotTime, &gotDate));  // what was set, though written since
  EXPECT_EQ(gotTime, time);
  EXPECT_EQ(gotDate, date);
  EXPECT_TRUE(dosClose(h));
  EXPECT_TRUE(readFileStamp("B.TXT", &gotTime, &gotDate));
  EXPECT_EQ(gotTime, time);
  EXPECT_EQ(gotDate, date);
  // The handle is closed by now, so the call must fail.
  EXPECT_FALSE(getFileStamp(h, &gotTime, &gotDate));
}

// Save works on a copy of a linked program that carries the settings
// record: this test program itself.
class SaveSettings : public FileServices {
 protected:
  // The base class comes first, as it makes the folders used here. The marker offset is read only
  // after locateSettingsBlock() has succeeded.
  void SetUp() override {
    FileServices::SetUp();
    program = root / "bin1" / "ztmac";
    // On Linux this link leads to the running executable. Saving into a copy leaves the running
    // file alone while the block's offset stays the same.
    fs::copy_file("/proc/self/exe", program);
    fs::permissions(program, fs::perms(0755));
    // The half second in the modification time shows up a save that restores whole seconds only.
    struct timespec t[2] = {{1100000000, 0}, {1300000000, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, program.c_str(), t, 0), 0);
    original = readFile(program);
    setPath((root / "bin1").string());
    ASSERT_TRUE(locateSettingsBlock());
    markerOffset = settingsBlockOffset;
  }
  fs::path program;
  std::string original;
  uint32_t markerOffset;
};

TEST_F(SaveSettings, OnlyTheBytesBehindTheMarkerChange) {
  // The block found is the record the program was loaded with, not an
  // earlier copy of the marker text (this program holds one, in a test).
  uint32_t offset = markerOffset;
  SettingsBlock initial;
  // Copied out rather than cast, since the block may lie at any offset in the string, aligned for
  // its type or not.
  std::memcpy(&initial, original.data() + offset, sizeof initial);
  EXPECT_EQ(std::memcmp(initial.marker, settings.marker, SETTINGS_MARKER_BYTES), 0);
  EXPECT_EQ(initial.loLightAttr, 7);
  EXPECT_EQ(initial.hiLightAttr, 15);
  EXPECT_EQ(initial.barAttr, 112);
  EXPECT_EQ(initial.toTranslator, 1);
  settings.baudCode = 3;
  settings.commPort = 1;
  settings.copyDate = ((1988 - 1980) << 9) | (5 << 5) | 12;
  settings.toTranslator = -1;
  ASSERT_TRUE(saveSettingsRecord());
  std::string after = readFile(program);
  ASSERT_EQ(after.size(), original.size());
  // The expected file is the old one with just the words after the marker replaced, so a changed
  // marker or a stray byte elsewhere fails the comparison.
  std::string expected = original;
  expected.replace(offset + SETTINGS_MARKER_BYTES, SETTINGS_WORDS_BYTES,
                   reinterpret_cast<const char*>(&settings.baudCode), SETTINGS_WORDS_BYTES);
  // A plain truth check, so that a failure does not print two whole executables.
  EXPECT_TRUE(after == expected);
  SettingsBlock stored;
  std::memcpy(&stored, after.data() + offset, sizeof stored);
  EXPECT_EQ(stored.baudCode, 3);
  EXPECT_EQ(stored.toTranslator, -1);
  struct stat st;
  ASSERT_EQ(stat(program.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
  EXPECT_EQ(resultCode, 0);
}

TEST_F(SaveSettings, EveryFailureIsErrorTwentyTwo) {
  // No marker at the offset.
  EXPECT_FALSE(
      saveSettings(PROGRAM_FILE_NAME, markerOffset + 1, &settings.baudCode, SETTINGS_WORDS_BYTES));
  EXPECT_EQ(resultCode, ERR_SETTINGS_NOT_SAVED);
  // Another build, whose block lies elsewhere.
  resultCode = 0;
  writeFile(program, "padding!" + original);
  EXPECT_FALSE(saveSettingsRecord());
  EXPECT_EQ(resultCode, ERR_SETTINGS_NOT_SAVED);
  EXPECT_TRUE(readFile(program) == "padding!" + original);
  EXPECT_FALSE(fs::exists(root / "config" / "ztmac" / "settings"));
  // No folder for the per-user record (a file stands where it would go).
  fs::permissions(program, fs::perms(0555));
  writeFile(root / "config", "");
  EXPECT_FALSE(saveSettingsRecord());
  EXPECT_EQ(resultCode, ERR_SETTINGS_NOT_SAVED);
}

// A program file the user may not rewrite (read-only, in an installation,
// or not found at all) keeps it as it was: the words go to the per-user
// record, which a start reads in place of the file's; a save into a file
// the user owns removes that record again.
TEST_F(SaveSettings, AProgramFileNotTheUsersOwnLeavesTheWordsInTheUserRecord) {
  fs::path record = root / "config" / "ztmac" / "settings";
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& program, const fs::path& root);
  } cases[] = {
      {"read-only",
       [](const fs::path& p, const fs::path&) { fs::permissions(p, fs::perms(0555)); }},
      {"not found", [](const fs::path& p, const fs::path&) { fs::remove(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "config");
    if (fs::exists(program)) fs::permissions(program, fs::perms(0755));
    writeFile(program, original);
    fs::permissions(program, fs::perms(0755));
    c.prepare(program, root);
    SettingsBlock before = settings;
    settings.baudCode = 2;
    settings.sortBy = 3;
    settings.toTranslator = 4;
    resultCode = 0;
    ASSERT_TRUE(saveSettingsRecord());
    EXPECT_EQ(resultCode, 0);
    if (fs::exists(program)) {
      EXPECT_TRUE(readFile(program) == original);
    }
    ASSERT_TRUE(fs::exists(record));
    EXPECT_EQ(fs::file_size(record), static_cast<uintmax_t>(SETTINGS_WORDS_BYTES));
    EXPECT_EQ(fs::status(record).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::status(root / "config" / "ztmac").permissions() & fs::perms::all,
              fs::perms(0700));
    settings = before;
    ASSERT_TRUE(loadUserSettings());
    EXPECT_EQ(settings.baudCode, 2);
    EXPECT_EQ(settings.sortBy, 3);
    EXPECT_EQ(settings.toTranslator, 4);
    EXPECT_EQ(std::memcmp(settings.marker, before.marker, SETTINGS_MARKER_BYTES), 0);
    settings = before;
  }
  // The user's own program file again: saved into, the record removed.
  writeFile(program, original);
  fs::permissions(program, fs::perms(0755));
  settings.baudCode = 3;
  ASSERT_TRUE(saveSettingsRecord());
  EXPECT_FALSE(readFile(program) == original);
  EXPECT_FALSE(fs::exists(record));
}

// A record that is not one (another length, a word out of range) is passed
// over at start-up: the program file's words stay.
TEST_F(FileServices, ARecordOutOfRangeOrOfAnotherLengthIsNotRead) {
  fs::create_directories(root / "config" / "ztmac");
  fs::path record = root / "config" / "ztmac" / "settings";
  SettingsBlock good = settings;
  good.baudCode = 1;
  std::string words(reinterpret_cast<const char*>(&good.baudCode), SETTINGS_WORDS_BYTES);
  struct Case {
    const char* what;
    std::string bytes;
    int read;
  } cases[] = {
      {"whole", words, 1},
      {"short", words.substr(0, SETTINGS_WORDS_BYTES - 1), 0},
      {"long", words + "x", 0},
      {"empty", "", 0},
      {"baud out of range", std::string("\x04\x00", 2) + words.substr(2), 0},
      {"sort out of range", words.substr(0, 16) + std::string("\x05\x00", 2) + words.substr(18), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(record, c.bytes);
    SettingsBlock before = settings;
    EXPECT_EQ(loadUserSettings(), c.read);
    EXPECT_EQ(settings.baudCode, c.read ? 1 : before.baudCode);
    settings = before;
  }
  fs::remove(record);
  EXPECT_FALSE(loadUserSettings());
}

TEST_F(SaveSettings, TheCopyInTheCurrentDirectoryIsTheOneChanged) {
  fs::copy_file(program, root / "work" / "ztmac");
  settings.sortBy = 2;
  ASSERT_TRUE(saveSettingsRecord());
  EXPECT_TRUE(readFile(program) == original);
  std::string here = readFile(root / "work" / "ztmac");
  uint16_t sortBy;
  // The copy is byte for byte the same program, so the offset found for the one in bin1 holds here
  // too.
  std::memcpy(&sortBy, here.data() + markerOffset + offsetof(SettingsBlock, sortBy), 2);
  EXPECT_EQ(sortBy, 2);
}

// Runs a shell command; its standard output.
std::string output(const std::string& command) {
  std::string text;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return text;
  char buf[4096];
  // The count is passed to append() because fread() adds no closing zero; a count of 0 means end
  // of output or an error.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  pclose(p);
  return text;
}

// The built ztmac, saved into as the Options menu saves, then started in
// tmux (80 x 25, COM1 on a pseudo-terminal nobody answers): it shows the
// saved settings on its message line.
TEST_F(FileServices, TheBuiltProgramStartsWithTheSavedSettings) {
  // The program is looked for beside this test's own executable, so it must be built before the
  // test runs.
  fs::path built = fs::canonical("/proc/self/exe").parent_path() / "ztmac";
  ASSERT_TRUE(fs::exists(built)) << built;
  fs::path program = root / "bin1" / "ztmac";
  fs::copy_file(built, program);
  fs::permissions(program, fs::perms(0750));
  struct timespec t[2] = {{1100000000, 0}, {1250000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, program.c_str(), t, 0), 0);
  std::string original = readFile(program);
  // Searched for in the file itself, because settingsBlockOffset belongs to the running test
  // program and not to ztmac. The explicit length takes in the marker's closing zero.
  size_t at = original.find(std::string(settings.marker, SETTINGS_MARKER_BYTES));
  ASSERT_NE(at, std::string::npos);
  setPath((root / "bin1").string());
  // Changes go into a copy, so the record of the test program keeps its values.
  SettingsBlock block = settings;
  block.baudCode = 3;
  block.copyDate = ((1988 - 1980) << 9) | (5 << 5) | 12;
  block.dateRangeOp = 3;
  ASSERT_TRUE(saveSettings(PROGRAM_FILE_NAME, static_cast<uint32_t>(at), &block.baudCode,
                           SETTINGS_WORDS_BYTES));
  std::string after = readFile(program);
  std::string expected = original;
  expected.replace(at + SETTINGS_MARKER_BYTES, SETTINGS_WORDS_BYTES,
                   reinterpret_cast<const char*>(&block.baudCode), SETTINGS_WORDS_BYTES);
  EXPECT_TRUE(after == expected);
  struct stat st;
  ASSERT_EQ(stat(program.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1250000000);

  // The shell needs the real PATH again to find tmux and env.
  setPath(savedPath);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string pty = ptsname(master);
  // A server name with the process id keeps parallel runs apart and makes kill-server end this one
  // alone; the empty configuration shuts out the user's own.
  std::string tmux = "tmux -f /dev/null -L ztmac_save_" + std::to_string(getpid());
  // The sleep holds the tmux pane open for a while if the program ends early, so its last screen
  // can still be captured.
  std::string run = "env LC_ALL=C.UTF-8 TERM=xterm ZTMAC_COM1=" + pty +
                    " ZTMAC_COM2=/nonexistent " + program.string() + "; sleep 5";
  ASSERT_EQ(std::system((tmux + " new-session -d -x 80 -y 25 '" + run + "'").c_str()), 0);
  // Polls every 100 ms, at most 50 times, so it waits about five seconds.
  std::string screen;
  // The message line is drawn once start-up (with its link check) is over.
  for (int i = 0; i < 50 && screen.find("COM1:") == std::string::npos; ++i) {
    usleep(100000);
    screen = output(tmux + " capture-pane -p");
  }
  // Server and terminal are released before the last check, so a failed one leaves nothing
  // running.
  std::system((tmux + " kill-server").c_str());
  close(master);
  // Each pass steps over one line end; after 23 of them row23 is the first character of row 23,
  // counted from 0.
  size_t row23 = 0;
  for (int row = 0; row < 23 && row23 != std::string::npos; ++row)
    row23 = screen.find('\n', row23) + 1;
  std::string line = screen.substr(row23, screen.find('\n', row23) - row23);
  EXPECT_EQ(line, " >= 05/12/88  COM1:  9600") << screen;
}

}  // namespace
