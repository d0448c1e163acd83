// DOS file services on real temporary folders.
#include "platform/dosfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosnames.h"
#include "tests/platform/temp_drive.h"

namespace fs = std::filesystem;

namespace {

// Runs the DOS file calls on real temporary folders and compares their answers with what the host
// file system holds. The DosFs fixture maps a fresh folder as D:, enters it and resets the
// injected errors and the critical error handler, which outlive a single call; list() turns a find
// into a vector of names. Calls return nonzero on success and leave the reason for a failure in
// dosError, which is read before the next call. For critical errors, scripted() logs to calls and
// takes replies from answers, so both are prepared before the call under test.
constexpr int DRIVE_D = 3;

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder mapped as drive D: and made the working directory.
class DosFs : public ::testing::Test {
 protected:
  void SetUp() override {
    tempDriveCreate(&tempDrive, "dosfs");
    root = tempDrive.root;
    tempDriveMap(&tempDrive, 'D', root);
    // A value left in the environment would map A:, and several tests need that drive to be
    // unmapped.
    unsetenv("ZTMAC_DRIVE_A");
    tempDriveEnter(root);
    dosClearInjectedErrors();
    dosSetCriticalHandler(nullptr);
  }
  void TearDown() override {
    dosClearInjectedErrors();
    dosSetCriticalHandler(nullptr);
    // Removing entries needs write and search permission on the folder, so the owner's rights are
    // put back before the tree is deleted.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
    tempDriveRemove(&tempDrive);
  }
  // The DOS names a find over pattern returns, in order.
  std::vector<std::string> list(const char* pattern, uint8_t attr = DOS_ATTR_DIRECTORY) {
    std::vector<std::string> names;
    DosFindRecord r;
    // The record carries the search from dosFindFirst to dosFindNext, so the same r goes through
    // the whole loop.
    for (int ok = dosFindFirst(pattern, attr, &r); ok; ok = dosFindNext(&r))
      names.push_back(r.name);
    return names;
  }
  TempDrive tempDrive;
  fs::path root;
};

TEST(DosNames, AliasesFollowTheRules) {
  // A name that fits 8.3 is just upper-cased. Otherwise spaces and extra dots go, other characters
  // become "_" (the two bytes of é give one), and "~n" is added. The number is counted per stem,
  // whatever the extension: with a real ANNUAL~1.TEX present, the report gets ~2 and the review
  // ANNUAL~3.DOC.
  struct Case {
    std::vector<std::string> host;  // sorted
    std::vector<std::string> dos;
  } cases[] = {
      {{"Annual Report.text"}, {"ANNUAL~1.TEX"}},
      {{"Long Folder Name"}, {"LONGFO~1"}},
      {{"ReadMe.txt", "a.b.c"}, {"README.TXT", "AB~1.C"}},
      {{"README.TXT", "readme.txt"}, {"README.TXT", "README~1.TXT"}},
      {{"ANNUAL~1.TEX", "Annual Report.text", "Annual Review.doc"},
       {"ANNUAL~1.TEX", "ANNUAL~2.TEX", "ANNUAL~3.DOC"}},
      {{".bashrc", "caf\xc3\xa9 menu.html", "x+y=z"}, {"BASHRC~1", "CAF_ME~1.HTM", "X_Y_Z~1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(dosShortNames(c.host), c.dos) << c.host[0];
  std::vector<std::string> many;
  // Eleven names share one stem. From the tenth on the number has two digits, so the stem shrinks
  // from six letters to five to stay within eight: LONGNA~9, then LONGN~10.
  for (int i = 0; i < 11; ++i)
    many.push_back("longname " + std::string(1, static_cast<char>('a' + i)));
  std::vector<std::string> dos = dosShortNames(many);
  EXPECT_EQ(dos[0], "LONGNA~1");
  EXPECT_EQ(dos[8], "LONGNA~9");
  EXPECT_EQ(dos[9], "LONGN~10");
  EXPECT_EQ(dos[10], "LONGN~11");
}

TEST(DosNames, WildcardsMatchAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    int matches;
  } cases[] = {
      {"*.*", "README.TXT", 1},       {"*.*", "MAKEFILE", 1},         {"*.*", "..", 1},
      {"*", "MAKEFILE", 1},           {"*", "README.TXT", 0},         {"*.TXT", "readme.txt", 1},
      {"R?AD*.T?T", "README.TXT", 1}, {"README.TX", "README.TXT", 0}, {"???", "AB", 1},
      {"ZTMAC", "ZTMAC", 1},          {"ZTMAC", "ZTMAC.EXE", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dosNameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST_F(DosFs, AliasesStayStableAndResolveBack) {
  const char* hosts[] = {"Annual Report.text", "Annual Review.text", "notes.TXT", "NOTES.txt",
                         "Mixed.Doc"};
  // Each file holds its own host name, so the bytes read back tell which file a DOS name opened.
  for (const char* h : hosts) writeFile(root / h, h);
  fs::create_directory(root / "Long Folder Name");
  std::vector<std::string> first = list("D:\\*.*");
  std::vector<std::string> expected = {"ANNUAL~1.TEX", "ANNUAL~2.TEX", "LONGFO~1",
                                       "MIXED.DOC",    "NOTES.TXT",    "NOTES~1.TXT"};
  // The sets compare the names without regard to order; the second listing must then repeat the
  // first in the same order.
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()),
            std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(list("D:\\*.*"), first);
  // Each DOS name (in any case) opens the host file it stands for.
  struct {
    const char* dos;
    // Upper case sorts before lower case, so NOTES.txt takes the plain name and notes.TXT becomes
    // NOTES~1.TXT. The last two rows use long host names, which are accepted too, in any case.
    const char* host;
  } back[] = {{"ANNUAL~2.TEX", "Annual Review.text"},
              {"d:\\annual~1.tex", "Annual Report.text"},
              {"NOTES.TXT", "NOTES.txt"},
              {"notes~1.txt", "notes.TXT"},
              {"Mixed.Doc", "Mixed.Doc"},
              {"Annual Review.text", "Annual Review.text"},
              {"annual review.TEXT", "Annual Review.text"}};
  for (const auto& b : back) {
    int h = 0;
    ASSERT_TRUE(dosOpen(b.dos, DOS_OPEN_READ, &h)) << b.dos;
    char buf[64] = {};
    uint32_t got = 0;
    EXPECT_TRUE(dosRead(h, buf, sizeof buf - 1, &got));
    EXPECT_EQ(std::string(buf, got), b.host);
    EXPECT_TRUE(dosClose(h));
  }
  EXPECT_TRUE(dosChangeDir("LONGFO~1"));
  char cur[64];
  // This call counts drives from 1, with 0 for the current one, so D: is 4 here although DRIVE_D
  // is 3.
  EXPECT_TRUE(dosGetCurrentDir(DRIVE_D + 1, cur, sizeof cur));
  EXPECT_STREQ(cur, "LONGFO~1");
  // Changing the DOS directory moves the host's working directory along, so both sides resolve
  // relative names from the same place.
  EXPECT_EQ(fs::current_path(), root / "Long Folder Name");
  // A subfolder lists "." and ".."; the drive's root, listed above, does not.
  EXPECT_EQ(list("*.*"), (std::vector<std::string>{".", ".."}));
}

TEST_F(DosFs, CaseVariantsResolveAsTheirDosNamesSay) {
  for (const char* h : {"README.TXT", "ReadMe.txt", "readme.txt", "Makefile", "MAKEFILe", "target"})
    writeFile(root / h, h);
  // A link to an existing file counts as that file; the one to "gone" must behave as if it were
  // not there.
  fs::create_symlink(root / "target", root / "link.txt");
  fs::create_symlink(root / "gone", root / "gone.txt");
  fs::create_directory(root / "Src");
  writeFile(root / "Src" / "main.c", "Src/main.c");
  struct {
    const char* name;
    // The expected contents, which are the file's host name; "" means the open must fail.
    // "Makefile" opens MAKEFILe because that one sorts first and owns the DOS name MAKEFILE, which
    // wins over an exact host spelling. The slash after "ReadMe.txt/" asks for a folder, so it
    // fails.
    const char* host;
  } cases[] = {{"readme.txt", "README.TXT"},
               {"ReadMe.txt", "README.TXT"},  // the DOS name first
               {"README~1.TXT", "ReadMe.txt"},
               {"readme~2.txt", "readme.txt"},
               {"makefile", "MAKEFILe"},
               {"MAKEFI~1", "Makefile"},
               {"Makefile", "MAKEFILe"},
               {"LINK.TXT", "target"},
               {"src\\MAIN.C", "Src/main.c"},
               {"D:\\SRC\\main.c", "Src/main.c"},
               {"ReadMe.txt/", ""},
               {"GONE.TXT", ""},
               {"NOSUCH", ""}};
  for (const auto& c : cases) {
    int h = 0;
    int ok = dosOpen(c.name, DOS_OPEN_READ, &h);
    EXPECT_EQ(ok, *c.host != 0) << c.name;
    if (!ok) continue;
    char buf[64] = {};
    uint32_t got = 0;
    EXPECT_TRUE(dosRead(h, buf, sizeof buf - 1, &got));
    EXPECT_EQ(std::string(buf, got), c.host) << c.name;
    EXPECT_TRUE(dosClose(h));
  }
  DosFindRecord r;
  for (const char* name : {"makefile", "Makefile", "readme~2.txt", "link.txt"}) {
    ASSERT_TRUE(dosFindFirst(name, 0, &r)) << name;
    // Each name asked for is already a DOS name apart from case, so the find must report the same
    // name in upper case and agree with what dosOpen resolves.
    EXPECT_EQ(r.name, dosUpper(name));
  }
}

TEST_F(DosFs, StartsInTheWorkingDirectory) {
  fs::create_directory(root / "sub");
  // dosInitDrives takes the current drive and directory from the host's working directory, so that
  // is changed first.
  fs::current_path(root / "sub");
  dosInitDrives();
  // The folder lies below both C:, which is the host root, and D:; the drive with the closer
  // folder is chosen.
  EXPECT_EQ(dosCurrentDrive(), DRIVE_D);
  char cur[64];
  EXPECT_TRUE(dosGetCurrentDir(0, cur, sizeof cur));
  EXPECT_STREQ(cur, "SUB");
  EXPECT_TRUE(dosDriveMapped(2));  // C: is the host root
  EXPECT_STREQ(dosDriveFolder(2), "/");
  EXPECT_FALSE(dosDriveMapped(0));
  EXPECT_FALSE(dosSelectDrive(0));
  EXPECT_EQ(dosError, DOS_ERR_INVALID_DRIVE);
  // A refused dosSelectDrive leaves the current drive as it was.
  EXPECT_EQ(dosCurrentDrive(), DRIVE_D);
  int h;
  EXPECT_FALSE(dosOpen("A:\\X", DOS_OPEN_READ, &h));
  EXPECT_EQ(dosError, DOS_ERR_INVALID_DRIVE);
  // Started outside every drive: the root of C:, where the host goes too.
  fs::create_directory(root / "c");
  setenv("ZTMAC_DRIVE_C", (root / "c").c_str(), 1);
  // With C: moved to root/c, the host root belongs to no drive, which is the case wanted here.
  fs::current_path("/");
  dosInitDrives();
  // Cleared at once so that later tests get the default C: again; dosInitDrives has already read
  // it.
  unsetenv("ZTMAC_DRIVE_C");
  EXPECT_EQ(dosCurrentDrive(), 2);
  EXPECT_EQ(fs::current_path(), root / "c");
}

TEST_F(DosFs, CreatedNamesAndCaseInsensitiveReplacement) {
  int h;
  ASSERT_TRUE(dosCreate("NEWFILE.TXT", 0, &h));
  uint32_t n;
  EXPECT_TRUE(dosWrite(h, "abc", 3, &n));
  EXPECT_EQ(n, 3u);
  EXPECT_TRUE(dosClose(h));
  EXPECT_EQ(readFile(root / "NEWFILE.TXT"), "abc");
  EXPECT_EQ(list("*.TXT"), (std::vector<std::string>{"NEWFILE.TXT"}));
  writeFile(root / "Report.doc", "old");
  ASSERT_TRUE(dosCreate("REPORT.DOC", 0, &h));  // replaces the host file
  EXPECT_TRUE(dosWrite(h, "new", 3, &n));
  EXPECT_TRUE(dosClose(h));
  EXPECT_EQ(readFile(root / "Report.doc"), "new");
  // The create must reuse the host file's own spelling; a second file differing only in case would
  // get an alias of its own.
  EXPECT_FALSE(fs::exists(root / "REPORT.DOC"));
  // Wildcards and names made only of dots cannot be created.
  EXPECT_FALSE(dosCreate("BAD*.TXT", 0, &h));
  EXPECT_FALSE(dosCreate("...", 0, &h));
  // A new name with nothing before its dot would hide the file as a host
  // dot file, gone from every listing.
  EXPECT_FALSE(dosRename("NEWFILE.TXT", ".TXT"));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  EXPECT_TRUE(fs::exists(root / "NEWFILE.TXT"));
  ASSERT_TRUE(dosCreate("PLAIN.", 0, &h));  // "NAME." is "NAME"
  EXPECT_TRUE(dosClose(h));
  EXPECT_TRUE(fs::exists(root / "PLAIN"));
  EXPECT_EQ(list("PLAIN*"), (std::vector<std::string>{"PLAIN"}));
  // A write of 0 bytes cuts the file at the position.
  ASSERT_TRUE(dosOpen("report.doc", DOS_OPEN_READWRITE, &h));
  uint32_t pos;
  EXPECT_TRUE(dosSeek(h, 1, DOS_SEEK_START, &pos));
  // At position 1 of "new" this leaves "n", which the seek to the end and the last check of this
  // test confirm.
  EXPECT_TRUE(dosWrite(h, "", 0, &n));
  EXPECT_TRUE(dosSeek(h, 0, DOS_SEEK_END, &pos));
  EXPECT_EQ(pos, 1u);
  EXPECT_TRUE(dosClose(h));
  EXPECT_FALSE(dosClose(h));
  EXPECT_EQ(dosError, DOS_ERR_INVALID_HANDLE);
  // Reading a handle opened for writing, and the reverse: access denied.
  char buf[4];
  ASSERT_TRUE(dosOpen("REPORT.DOC", DOS_OPEN_WRITE, &h));
  EXPECT_FALSE(dosRead(h, buf, sizeof buf, &n));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  EXPECT_TRUE(dosClose(h));
  ASSERT_TRUE(dosOpen("REPORT.DOC", DOS_OPEN_READ, &h));
  EXPECT_FALSE(dosWrite(h, "x", 1, &n));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  EXPECT_TRUE(dosClose(h));
  // 3 is none of the read, write and read-write modes, so the mode itself is the error rather than
  // the file.
  EXPECT_FALSE(dosOpen("REPORT.DOC", 3, &h));
  EXPECT_EQ(dosError, DOS_ERR_INVALID_ACCESS);
  EXPECT_EQ(readFile(root / "Report.doc"), "n");
}

TEST_F(DosFs, AFullDiskGivesAShortWriteAndHandlesRunOut) {
  struct rlimit limit, small = {1000, RLIM_INFINITY};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Only the soft limit is lowered. An ordinary process may not raise its hard limit again, so the
  // restore below would fail.
  small.rlim_max = limit.rlim_max;
  // Writing past the limit raises SIGXFSZ, which by default ends the process; ignored, the host
  // write returns an error instead.
  signal(SIGXFSZ, SIG_IGN);
  int h;
  ASSERT_TRUE(dosCreate("BIG.DAT", 0, &h));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string block(1500, 'b');
  uint32_t n = 0;
  // The limit plays the full disk: of 1500 bytes 1000 fit. As in DOS the call succeeds and the
  // count tells how much was stored, down to 0 for the next write.
  EXPECT_TRUE(dosWrite(h, block.data(), 1500, &n));
  EXPECT_EQ(n, 1000u);
  EXPECT_TRUE(dosWrite(h, block.data(), 10, &n));
  EXPECT_EQ(n, 0u);
  // The limit holds for the whole process, so it is lifted before other files are written.
  setrlimit(RLIMIT_FSIZE, &limit);
  EXPECT_TRUE(dosClose(h));
  std::vector<int> open;
  while (dosOpen("BIG.DAT", DOS_OPEN_READ, &h)) open.push_back(h);
  // The loop stops at the first failed open, so this is the reason for that failure.
  EXPECT_EQ(dosError, DOS_ERR_TOO_MANY_FILES);
  EXPECT_EQ(open.size(), 32u);
  EXPECT_EQ(std::set<int>(open.begin(), open.end()).size(), open.size());
  // Handles 0 to 4 are the standard devices in DOS, so files start at 5.
  EXPECT_GE(*std::min_element(open.begin(), open.end()), 5);
  for (int o : open) EXPECT_TRUE(dosClose(o));
}

TEST_F(DosFs, AHostWriteThatStoresNothingIsAWriteError) {
  int h;
  ASSERT_TRUE(dosCreate("STALL.DAT", 0, &h));
  std::string block(100, 's');
  // Starts nonzero to show that the failed write sets the count to 0 itself.
  uint32_t n = 7;
  dosInjectStalledWrites(3, 1);  // D:
  // Unlike the full disk above, where 0 bytes come back as a success, a write that stalls must be
  // reported as a failure.
  EXPECT_FALSE(dosWrite(h, block.data(), 100, &n));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  EXPECT_EQ(n, 0u);
  // The fault was one write long: the next goes through.
  EXPECT_TRUE(dosWrite(h, block.data(), 100, &n));
  EXPECT_EQ(n, 100u);
  EXPECT_TRUE(dosClose(h));
  EXPECT_EQ(readFile(root / "STALL.DAT"), block);
}

TEST_F(DosFs, OpenRefusesWhatIsNoLongerARegularFileWithoutWaiting) {
  // DATA.TXT changes between a regular file and a FIFO that nobody writes
  // while it is opened: an open either gets the file or fails, never waits.
  writeFile(root / "DATA.TXT", "data");
  ASSERT_EQ(mkfifo((root / ".fifo").c_str(), 0644), 0);
  std::atomic<bool> stop(false);
  std::atomic<int> swaps(0);
  std::thread swapper([&] {
    while (!stop) {
      // The exchange is atomic, so DATA.TXT exists at every moment and is either the file or the
      // FIFO.
      if (renameat2(AT_FDCWD, (root / "DATA.TXT").c_str(), AT_FDCWD, (root / ".fifo").c_str(),
                    RENAME_EXCHANGE) == 0)
        ++swaps;
    }
  });
  // Up to the join the checks are EXPECT, not ASSERT: an early return would destroy a thread that
  // is still joinable, which ends the program.
  int opened = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    for (int mode : {DOS_OPEN_READ, DOS_OPEN_WRITE}) {
      int h;
      if (dosOpen("DATA.TXT", mode, &h)) {
        char c;
        uint32_t got = 0;
        if (mode == DOS_OPEN_READ) {
          EXPECT_TRUE(dosRead(h, &c, 1, &got));
        }
        EXPECT_TRUE(dosClose(h));
        ++opened;
      } else {
        // The name can change before or during the open, so either error is accepted.
        EXPECT_TRUE(dosError == DOS_ERR_FILE_NOT_FOUND || dosError == DOS_ERR_ACCESS_DENIED)
            << dosError;
        ++refused;
      }
    }
  }
  stop = true;
  // The thread uses stop and swaps by reference, so it must end before they go out of scope.
  swapper.join();
  // These three show that the race took place: names were swapped, and opens met both the file and
  // the FIFO.
  EXPECT_GT(swaps.load(), 0);
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(DosFs, HiddenFilesAndAttributes) {
  writeFile(root / ".secret", "x");
  writeFile(root / "locked.txt", "x");
  // Without the owner's write bit the file shows the read-only attribute below.
  fs::permissions(root / "locked.txt", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(root / "dir");
  writeFile(root / "dir" / "f", "x");
  fs::create_directory(root / "odd");  // other kinds and dangling links are left out
  fs::create_symlink(root / "gone", root / "odd" / "dangling");
  ASSERT_EQ(mkfifo((root / "odd" / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(list("ODD\\*.*"), (std::vector<std::string>{".", ".."}));
  // Removed so that ODD does not appear in the root listings that follow.
  fs::remove_all(root / "odd");
  EXPECT_EQ(list("*.*"), (std::vector<std::string>{"DIR", "LOCKED.TXT"}));
  // The attributes add kinds to the plain files: directories in the first listing, hidden files as
  // well here, and neither with 0. Names come in host order, where ".secret" sorts before "dir".
  EXPECT_EQ(list("*.*", DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN),
            (std::vector<std::string>{"SECRET~1", "DIR", "LOCKED.TXT"}));
  EXPECT_EQ(list("*.*", 0), (std::vector<std::string>{"LOCKED.TXT"}));
  uint8_t attr;
  EXPECT_TRUE(dosGetAttributes("LOCKED.TXT", &attr));
  EXPECT_EQ(attr, DOS_ATTR_ARCHIVE | DOS_ATTR_READONLY);
  EXPECT_TRUE(dosGetAttributes("DIR", &attr));
  EXPECT_EQ(attr, DOS_ATTR_DIRECTORY);
  EXPECT_TRUE(dosGetAttributes("SECRET~1", &attr));
  EXPECT_EQ(attr, DOS_ATTR_ARCHIVE | DOS_ATTR_HIDDEN);
  int h;
  EXPECT_FALSE(dosOpen("LOCKED.TXT", DOS_OPEN_WRITE, &h));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  // The host would allow this, since deleting depends on the folder's permissions; the refusal
  // follows the DOS rule for read-only files.
  EXPECT_FALSE(dosDelete("LOCKED.TXT"));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  EXPECT_EQ(list("DIR\\*.*"), (std::vector<std::string>{".", "..", "F"}));
  DosFindRecord r;
  // An existing folder without a match is "file not found"; a missing folder is "path not found".
  EXPECT_FALSE(dosFindFirst("*.XYZ", DOS_ATTR_DIRECTORY, &r));
  EXPECT_EQ(dosError, DOS_ERR_FILE_NOT_FOUND);
  EXPECT_FALSE(dosFindFirst("NODIR\\*.*", DOS_ATTR_DIRECTORY, &r));
  EXPECT_EQ(dosError, DOS_ERR_PATH_NOT_FOUND);
}

// Counts the directories below dir, each level's enumeration open while the
// levels below it are walked.
int walk(const std::string& dir) {
  int count = 0;
  DosFindRecord r;
  // Every level has its own record, so the searches of the outer levels must still be valid when
  // the recursion returns to them.
  for (int ok = dosFindFirst((dir + "\\*.*").c_str(), DOS_ATTR_DIRECTORY, &r); ok;
       ok = dosFindNext(&r)) {
    std::string name = r.name;
    // "." and ".." are skipped, or the walk would go round for ever.
    if (r.attr == DOS_ATTR_DIRECTORY && name != "." && name != "..")
      count += 1 + walk(dir + "\\" + name);
  }
  return count;
}

TEST_F(DosFs, EnumerationsSurviveAWalkDownTheTree) {
  // 40 directories beside each other, the last with a chain 20 levels deep.
  for (int i = 0; i < 40; ++i) fs::create_directory(root / ("D" + std::to_string(i)));
  fs::path chain = root / "D39";
  for (int i = 0; i < 20; ++i) fs::create_directory(chain /= "L" + std::to_string(i));
  // 40 folders side by side plus 20 in the chain. At the deepest point 22 searches are open: the
  // root, D39 and the twenty levels below it.
  EXPECT_EQ(walk("D:"), 60);
}

TEST_F(DosFs, DirectoriesRenameDeleteAndTheRoot) {
  EXPECT_TRUE(dosMakeDir("D:\\Work"));
  EXPECT_TRUE(fs::is_directory(root / "Work"));
  // Names match in any case, so WORK already exists as Work.
  EXPECT_FALSE(dosMakeDir("WORK"));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  EXPECT_FALSE(dosMakeDir("NONE\\SUB"));
  EXPECT_EQ(dosError, DOS_ERR_PATH_NOT_FOUND);
  writeFile(root / "Work" / "a.txt", "a");
  EXPECT_FALSE(dosRemoveDir("WORK"));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  EXPECT_TRUE(dosRename("WORK\\A.TXT", "B.TXT"));  // moved into the current directory
  EXPECT_TRUE(fs::exists(root / "B.TXT"));
  // The source is found as B.TXT and the target matches that same file, which is not a clash.
  // C.TXT below matches another file, c.txt, and is refused.
  EXPECT_TRUE(dosRename("b.txt", "b.txt"));  // a case-only rename
  EXPECT_TRUE(fs::exists(root / "b.txt"));
  writeFile(root / "c.txt", "c");
  EXPECT_FALSE(dosRename("B.TXT", "C.TXT"));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  // A rename cannot cross DOS drives.
  EXPECT_FALSE(dosRename("B.TXT", "C:\\tmp\\b.txt"));
  EXPECT_EQ(dosError, DOS_ERR_NOT_SAME_DEVICE);
  EXPECT_TRUE(dosChangeDir("WORK"));
  EXPECT_FALSE(dosRemoveDir("D:\\WORK"));
  EXPECT_EQ(dosError, DOS_ERR_CURRENT_DIRECTORY);
  // ".." never leaves the drive's folder.
  int h;
  EXPECT_FALSE(dosOpen("..\\..\\etc\\passwd", DOS_OPEN_READ, &h));
  EXPECT_EQ(dosError, DOS_ERR_PATH_NOT_FOUND);
  EXPECT_FALSE(dosChangeDir("\\.."));
  char host[256];
  EXPECT_FALSE(dosHostPath("D:..\\..\\x", host, sizeof host));
  // Leaves WORK first, since the current directory cannot be removed. The folder is empty by now
  // because its file was moved out.
  EXPECT_TRUE(dosChangeDir(".."));
  EXPECT_TRUE(dosRemoveDir("WORK"));
  EXPECT_TRUE(dosDelete("C.TXT"));
  EXPECT_FALSE(dosDelete("C.TXT"));
  EXPECT_EQ(dosError, DOS_ERR_FILE_NOT_FOUND);
}

TEST_F(DosFs, HostPathsOfDosNames) {
  fs::create_directory(root / "Long Folder Name");
  writeFile(root / "Long Folder Name" / "Annual Report.text", "x");
  char host[512];
  struct {
    const char* in;
    // The last part of a path need not exist and then keeps the spelling given, as in new.wp; the
    // folders before it must exist. A path that starts with "/" passes through as a host path.
    fs::path out;
  } cases[] = {
      {"D:\\LONGFO~1\\ANNUAL~1.TEX", root / "Long Folder Name" / "Annual Report.text"},
      {"longfo~1\\new.wp", root / "Long Folder Name" / "new.wp"},
      {"Long Folder Name/Annual Report.text", root / "Long Folder Name" / "Annual Report.text"},
      {"/etc/hostname", "/etc/hostname"},
      {"D:\\", root},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(dosHostPath(c.in, host, sizeof host)) << c.in;
    EXPECT_EQ(fs::path(host), c.out) << c.in;
  }
  EXPECT_FALSE(dosHostPath("NOFOLDER\\X", host, sizeof host));
  // A buffer that is too small makes the call fail instead of cutting the path short.
  EXPECT_FALSE(dosHostPath("D:\\LONGFO~1\\ANNUAL~1.TEX", host, 10));
  char dos[128];
  ASSERT_TRUE(
      dosDosPath((root / "Long Folder Name" / "Annual Report.text").c_str(), dos, sizeof dos));
  EXPECT_STREQ(dos, "D:\\LONGFO~1\\ANNUAL~1.TEX");
}

TEST_F(DosFs, DatesRoundTripThroughDosWords) {
  writeFile(root / "f.txt", "x");
  // The time word is hour << 11 | minute << 5 | seconds / 2. An odd second could not come back, so
  // 14:35:58 is used, stored with 29 in the low bits.
  uint16_t time = (14 << 11) | (35 << 5) | (58 / 2);
  uint16_t date = ((1995 - 1980) << 9) | (7 << 5) | 23;
  // UTIME_OMIT leaves the access time alone; only the modification time is set.
  struct timespec t[2] = {{0, UTIME_OMIT}, {dosHostTimeFromStamp(time, date), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root / "f.txt").c_str(), t, 0), 0);
  DosFindRecord r;
  ASSERT_TRUE(dosFindFirst("F.TXT", 0, &r));
  EXPECT_EQ(r.time, time);
  EXPECT_EQ(r.date, date);
  EXPECT_EQ(r.size, 1u);
  // A stamp set on a handle survives later writes and the close.
  int h;
  ASSERT_TRUE(dosOpen("F.TXT", DOS_OPEN_READWRITE, &h));
  uint16_t gotTime, gotDate;
  EXPECT_TRUE(dosGetFileStamp(h, &gotTime, &gotDate));
  EXPECT_EQ(gotTime, time);
  uint16_t newDate = ((2003 - 1980) << 9) | (2 << 5) | 1;
  // 0x0842 is 1 << 11 | 2 << 5 | 2, that is 01:02:04. The write below gives the host file a new
  // time, so the stamp has to be kept and win over it by the time the handle is closed.
  EXPECT_TRUE(dosSetFileStamp(h, 0x0842, newDate));
  uint32_t n;
  EXPECT_TRUE(dosWrite(h, "more", 4, &n));
  EXPECT_TRUE(dosClose(h));
  ASSERT_TRUE(dosFindFirst("F.TXT", 0, &r));
  EXPECT_EQ(r.time, 0x0842);
  EXPECT_EQ(r.date, newDate);
  // Before 1980 and after 2107 are clamped.
  dosStampFromHostTime(0, &gotTime, &gotDate);
  // Second 0 is in 1970 and becomes the earliest DOS stamp, 1 January 1980 at midnight.
  EXPECT_EQ(gotDate, (1 << 5) | 1);
  EXPECT_EQ(gotTime, 0);
  // This moment lies in 2128. The year field has seven bits, so the last date is 31 December 1980
  // + 127 = 2107.
  dosStampFromHostTime(int64_t{5000000000}, &gotTime, &gotDate);
  EXPECT_EQ(gotDate, (127 << 9) | (12 << 5) | 31);
}

TEST_F(DosFs, FreeSpaceStaysBelowTwoGigabytes) {
  struct Case {
    uint64_t total, free;
    // The cluster size follows from the total, so that the cluster count fits 16 bits: 32 MB has
    // 65536 sectors, one too many, so a cluster takes 2 and 16 MB free is 16384 clusters. It stops
    // at 64 sectors; half a terabyte free would be 16777216 such clusters and is reported as
    // 65535.
    uint16_t perCluster, freeClusters;
  } cases[] = {
      {1440 * 1024, 700 * 1024, 1, 1400},
      {uint64_t{32} << 20, uint64_t{16} << 20, 2, 16384},
      {uint64_t{1} << 40, uint64_t{1} << 39, 64, 65535},
      {uint64_t{1} << 30, 0, 64, 0},
  };
  for (const Case& c : cases) {
    DosFreeSpace s;
    dosFreeSpaceFromBytes(c.total, c.free, &s);
    EXPECT_EQ(s.bytesPerSector, 512);
    EXPECT_EQ(s.sectorsPerCluster, c.perCluster);
    EXPECT_EQ(s.freeClusters, c.freeClusters);
    // The largest answer is 65535 clusters of 32768 bytes, 2147450880, just below 2 to the power
    // 31, so a program that keeps the size in a signed 32-bit number does not see it turn
    // negative.
    EXPECT_LT(uint64_t{s.sectorsPerCluster} * s.bytesPerSector * s.freeClusters, uint64_t{1} << 31);
  }
  DosFreeSpace s;
  ASSERT_TRUE(dosGetFreeSpace(DRIVE_D + 1, &s));
  EXPECT_GT(s.freeClusters, 0);
  // Drive 1 in this numbering is A:, which is not mapped.
  EXPECT_FALSE(dosGetFreeSpace(1, &s));
  EXPECT_EQ(dosError, DOS_ERR_INVALID_DRIVE);
}

TEST_F(DosFs, PathInDosForm) {
  fs::create_directories(root / "bin");
  fs::create_directories(root / "Tool Box" / "bin");
  // Copied to a string, because the pointer from getenv may not outlive the setenv below.
  std::string old = getenv("PATH") ? getenv("PATH") : "";
  std::string path =
      (root / "bin").string() + "::" + (root / "Tool Box" / "bin").string() + ":rel/dir";
  setenv("PATH", path.c_str(), 1);
  char buf[256];
  EXPECT_TRUE(dosGetPath(buf, sizeof buf));
  // Folders on a drive become DOS paths with aliases, the empty entry stays empty, and the
  // relative one only has its slashes turned.
  EXPECT_STREQ(buf, "D:\\BIN;;D:\\TOOLBO~1\\BIN;rel\\dir");
  EXPECT_TRUE(dosGetPath(buf, 12));  // only what fits
  // Twelve bytes hold 11 characters and the terminator. The first entry, the separator and the
  // empty second entry take 7; with the third it would be 23, and an entry is left out whole,
  // never cut.
  EXPECT_STREQ(buf, "D:\\BIN;");
  unsetenv("PATH");
  EXPECT_FALSE(dosGetPath(buf, sizeof buf));
  setenv("PATH", old.c_str(), 1);
}

// Critical errors: a recording handler answering from a script.
std::vector<int> answers;
// Code and drive of each critical error, oldest first. Both vectors keep their contents between
// tests, so a test clears or sets them itself.
std::vector<std::pair<int, int>> calls;
int scripted(int code, int drive) {
  calls.push_back({code, drive});
  // An empty script answers "fail", so an error nobody planned ends the call instead of being
  // retried for ever.
  int a = answers.empty() ? DOS_ANSWER_FAIL : answers.front();
  if (!answers.empty()) answers.erase(answers.begin());
  return a;
}

TEST_F(DosFs, CriticalErrorsGoToTheHandler) {
  writeFile(root / "f.txt", "data");
  dosSetCriticalHandler(scripted);
  calls.clear();
  // Retry repeats the call, which then succeeds.
  answers = {DOS_ANSWER_RETRY, DOS_ANSWER_RETRY};
  dosInjectCriticalError(DRIVE_D, DOS_CRIT_NOT_READY, 2);
  int h;
  ASSERT_TRUE(dosOpen("F.TXT", DOS_OPEN_READ, &h));
  // Two errors were injected and both were answered with "retry", so the third attempt goes
  // through; the handler saw code 2, not ready, both times.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, DRIVE_D}, {2, DRIVE_D}}));
  // Ignore on a read fails it (no bytes would look like the end of the
  // file); the next read gets the data. Ignore on a write: a short write.
  char buf[8];
  // Starts at 99 to show that the failed read sets the count to 0.
  uint32_t got = 99;
  answers = {DOS_ANSWER_IGNORE};
  dosInjectCriticalError(DRIVE_D, DOS_CRIT_READ_FAULT, 1);
  EXPECT_FALSE(dosRead(h, buf, sizeof buf, &got));
  EXPECT_EQ(dosError, DOS_ERR_CRITICAL_BASE + DOS_CRIT_READ_FAULT);
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(dosRead(h, buf, sizeof buf, &got));
  // All four bytes arrive, so the failed read did not move the file position.
  EXPECT_EQ(got, 4u);
  EXPECT_TRUE(dosClose(h));
  ASSERT_TRUE(dosOpen("F.TXT", DOS_OPEN_WRITE, &h));
  answers = {DOS_ANSWER_IGNORE};
  dosInjectCriticalError(DRIVE_D, DOS_CRIT_WRITE_FAULT, 1);
  EXPECT_TRUE(dosWrite(h, "abc", 3, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(dosClose(h));
  EXPECT_EQ(readFile(root / "f.txt"), "data");
  answers = {DOS_ANSWER_FAIL};
  dosInjectCriticalError(DRIVE_D, DOS_CRIT_WRITE_PROTECTED, 1);
  EXPECT_FALSE(dosCreate("G.TXT", 0, &h));
  EXPECT_EQ(dosError, DOS_ERR_CRITICAL_BASE + DOS_CRIT_WRITE_PROTECTED);
  // The error must come before the host file is made, so that a failed create leaves nothing
  // behind.
  EXPECT_FALSE(fs::exists(root / "G.TXT"));
  // Ignore on a call that has no result fails it.
  answers = {DOS_ANSWER_IGNORE};
  dosInjectCriticalError(DRIVE_D, DOS_CRIT_GENERAL_FAILURE, 1);
  EXPECT_FALSE(dosMakeDir("NEWDIR"));
  EXPECT_FALSE(fs::exists(root / "NEWDIR"));
  // Without a handler a critical error fails at once.
  dosSetCriticalHandler(nullptr);
  dosInjectCriticalError(DRIVE_D, DOS_CRIT_NOT_READY, -1);
  DosFreeSpace s;
  EXPECT_FALSE(dosGetFreeSpace(DRIVE_D + 1, &s));
  EXPECT_EQ(dosError, DOS_ERR_CRITICAL_BASE + DOS_CRIT_NOT_READY);
  // The standing fault must be cleared before the same call can succeed.
  dosClearInjectedErrors();
  EXPECT_TRUE(dosGetFreeSpace(DRIVE_D + 1, &s));
}

TEST_F(DosFs, AMissingDriveFolderIsADriveNotReady) {
  setenv("ZTMAC_DRIVE_A", (root / "floppy").c_str(), 1);
  // The folder does not exist yet. A: is mapped all the same, and the missing folder is noticed
  // when the drive is used.
  dosInitDrives();
  dosSetCriticalHandler(scripted);
  calls.clear();
  answers = {DOS_ANSWER_RETRY, DOS_ANSWER_FAIL};
  DosFindRecord r;
  EXPECT_FALSE(dosFindFirst("A:*.*", DOS_ATTR_DIRECTORY, &r));
  // The retry runs into the missing folder again, so the handler is asked twice, with code 2 for
  // drive 0, which is A:.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 0}, {2, 0}}));
  EXPECT_EQ(dosError, DOS_ERR_CRITICAL_BASE + DOS_CRIT_NOT_READY);
  // The disk goes in; a retry finds it.
  calls.clear();
  answers = {DOS_ANSWER_RETRY};
  // The one scripted retry still finds no folder, and the script, then empty, answers "fail".
  EXPECT_FALSE(dosChangeDir("A:\\"));
  fs::create_directory(root / "floppy");
  writeFile(root / "floppy" / "disk.txt", "x");
  // dosInitDrives is not run again: the folder is looked for at each use, so it is found once it
  // exists.
  EXPECT_EQ(list("A:*.*"), (std::vector<std::string>{"DISK.TXT"}));
}

// In a mount namespace of its own (as root, or in a user namespace of
// its own), mounts a file system at dir holding old.txt and makes it
// read-only. 0 when the host allows none of that.
int mountReadOnly(const fs::path& dir) {
  // Both IDs are read before unshare, as in a new user namespace they are unmapped until the maps
  // below are written.
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 0;
    // Without privileges, Linux accepts a write to gid_map only after setgroups has been denied.
    std::ofstream("/proc/self/setgroups") << "deny";
    // Maps user 0 inside the namespace to the caller outside, for one ID, so the child may mount.
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  // Makes the mounts private, so that those made here do not spread to the host's namespace.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 0;
  if (mount("ztmac", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return 0;
  // Written before the remount, after which nothing can be written here.
  writeFile(dir / "old.txt", "old");
  return mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Writes on a read-only file system as drive A:, in a child process: each
// raises "write protected" (code 0) on drive A (0) with the handler, and
// its answer is obeyed. The child reports what differs.
std::string writeProtectedDisk(const fs::path& dir) {
  std::string report;
  // Failures recorded by EXPECT in a forked child would not reach the parent's test result, so
  // they are gathered as text.
  auto check = [&](bool ok, const char* what) {
    if (!ok) report += std::string(what) + "; ";
  };
  setenv("ZTMAC_DRIVE_A", dir.c_str(), 1);
  dosInitDrives();
  dosSetCriticalHandler(scripted);
  const std::vector<std::pair<int, int>> once = {{DOS_CRIT_WRITE_PROTECTED, 0}};
  int h;
  calls.clear();
  answers = {DOS_ANSWER_FAIL};
  check(!dosCreate("A:NEW.TXT", 0, &h), "create succeeded");
  check(calls == once, "create: not one write-protected call on A");
  check(dosError == DOS_ERR_CRITICAL_BASE + DOS_CRIT_WRITE_PROTECTED, "create: error");
  calls.clear();
  answers = {DOS_ANSWER_RETRY, DOS_ANSWER_FAIL};
  check(!dosOpen("A:OLD.TXT", DOS_OPEN_READWRITE, &h), "open for writing succeeded");
  // The disk is still read-only on the second try, so a retry must lead to a second question with
  // the same code and drive.
  check(calls.size() == 2 && calls[1] == once[0], "open: retry did not ask again");
  calls.clear();
  answers = {DOS_ANSWER_FAIL};
  check(!dosDelete("A:OLD.TXT"), "delete succeeded");
  // The marker "o" matches the first byte of "old", so the patch fails because of the disk and not
  // for want of a marker. The script is empty by now, which also answers "fail".
  check(!dosPatchFile("A:OLD.TXT", 0, "o", 1, "X", 1), "patch succeeded");
  check(calls == std::vector<std::pair<int, int>>(2, once[0]),
        "delete, patch: not write-protected on A");
  uint8_t attr = 0;
  // The disk is protected, not the file, so the read-only attribute must stay off.
  check(dosGetAttributes("A:OLD.TXT", &attr) && attr == DOS_ATTR_ARCHIVE,
        "the file shows as read-only");
  uint32_t got = 0;
  char text[8];
  check(dosOpen("A:OLD.TXT", DOS_OPEN_READ, &h) && dosRead(h, text, sizeof text, &got) &&
            got == 3 && dosClose(h),
        "reading failed");
  check(readFile(dir / "old.txt") == "old", "the file changed");
  return report;
}

TEST_F(DosFs, AReadOnlyFileSystemIsAWriteProtectedDisk) {
  fs::create_directory(root / "floppy");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // The namespace and mount belong to the child and vanish with it. A forked child also has a
  // single thread, which a new user namespace requires.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    // 77 tells the parent that the mount was not possible, which is a skip and not a failure.
    if (!mountReadOnly(root / "floppy")) _exit(77);
    std::string report = writeProtectedDisk(root / "floppy");
    ssize_t n = write(pipeEnds[1], report.data(), report.size());
    _exit(n == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  // While the parent held its own write end open, the read loop would never see the end of the
  // data.
  close(pipeEnds[1]);
  std::string report;
  char buf[512];
  // Reads to the end before waitpid, so a long report cannot block the child on a full pipe while
  // the parent waits for it.
  for (ssize_t n; (n = read(pipeEnds[0], buf, sizeof buf)) > 0;)
    report.append(buf, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no read-only file system can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(report, "");
}

TEST_F(DosFs, PatchFileKeepsEverythingButTheBlock) {
  std::string content(5000, 'x');
  // The length 10 counts the terminating zero, which is part of the marker and matches the 10
  // passed to dosPatchFile.
  content.replace(3000, 10, std::string("Marker!!!\0", 10));
  writeFile(root / "prog", content);
  fs::permissions(root / "prog", fs::perms(0751));
  struct timespec t[2] = {{1000000000, 0}, {1200000000, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root / "prog").c_str(), t, 0), 0);
  const char marker[] = "Marker!!!";
  EXPECT_TRUE(dosPatchFile("PROG", 3000, marker, 10, "NEWBYTES", 8));
  std::string after = readFile(root / "prog");
  std::string expected = content;
  // The block goes right behind the marker: 3000 + 10 = 3010.
  expected.replace(3010, 8, "NEWBYTES");
  EXPECT_EQ(after, expected);
  struct stat st;
  ASSERT_EQ(stat((root / "prog").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  // Even the nanoseconds must be kept, although a DOS stamp counts in steps of two seconds.
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(list("*.*", DOS_ATTR_HIDDEN | DOS_ATTR_DIRECTORY),
            (std::vector<std::string>{"PROG"}));  // no temp left
  // No marker at the offset, a block past the end, a read-only file: untouched.
  EXPECT_FALSE(dosPatchFile("PROG", 2999, marker, 10, "ZZZZ", 4));
  // The block would run from 3010 to 6010, past the end at 5000; a patch must not make the file
  // longer.
  EXPECT_FALSE(dosPatchFile("PROG", 3000, marker, 10, std::string(3000, 'z').data(), 3000));
  fs::permissions(root / "prog", fs::perms(0444));
  EXPECT_FALSE(dosPatchFile("PROG", 3000, marker, 10, "ZZZZ", 4));
  EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED);
  EXPECT_FALSE(dosPatchFile("NOPROG", 3000, marker, 10, "ZZZZ", 4));
  EXPECT_EQ(readFile(root / "prog"), expected);
}

}  // namespace
