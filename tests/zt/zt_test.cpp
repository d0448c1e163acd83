// zt as its users run it: the real program against the real macpartner over
// a pseudo-terminal, on temporary folders, judged by exit status, output and
// the files on both sides.
#include <cstring>
#include <map>

#include "partner/appledouble.h"
#include "partner/macbinary.h"
#include "zt/ztnames.h"
#include "zt_support.h"

namespace {

TEST_F(Zt, ListsVolumesFoldersAndOneFile) {
  partner.file("Disk/Docs/note.txt", "12345");
  partner.folder("Disk/Empty");
  partner.folder("Other");
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"ls"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The top folders of the partner's root appear as volumes, each with a closing colon.
  EXPECT_EQ(r.out, "Disk:\nOther:\n");
  r = zt({"ls", "-l", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("folder"), std::string::npos);
  EXPECT_NE(r.out.find("Docs:"), std::string::npos);
  EXPECT_NE(r.out.find("Empty:"), std::string::npos);
  r = zt({"ls", "-l", "Disk:Docs:note.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 4), "file");
  // The 5 is the length of "12345", padded on the left to its column, so a 5 elsewhere in the line
  // does not satisfy the search.
  EXPECT_NE(r.out.find("         5  "), std::string::npos) << r.out;
  r = zt({"ls", "Disk:Missing"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Disk:Missing"), std::string::npos) << r.err;
}

TEST_F(Zt, GetAndPutConvertAsAsked) {
  partner.file("Disk/mac.txt", "A\rB\r\nC\r");
  partner.file("Disk/hi.txt", std::string("H\xE9\x8D\nl\xA0o\x07\r", 10));
  ASSERT_TRUE(partner.start());
  struct Case {
    std::vector<std::string> args;
    std::string file, expected;
  } gets[] = {
      {{"get", "Disk:mac.txt"}, "mac.txt", "A\rB\r\nC\r"},
      {{"get", "--crlf", "Disk:mac.txt"}, "mac.txt", "A\r\nB\r\nC\r\n"},
      {{"get", "--ascii", "Disk:hi.txt"}, "hi.txt", "Hilo\r"},
      {{"get", "--text", "Disk:mac.txt"}, "mac.txt", "A\rB\r\nC\r"},
  };
  for (Case& c : gets) {
    fs::remove_all(host);
    fs::create_directory(host);
    c.args.push_back(host);
    ZtRun r = zt(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1] << r.err;
    EXPECT_EQ(hostFile(c.file), c.expected) << c.args[1];
    EXPECT_EQ(tree(host), std::vector<std::string>{c.file}) << "nothing else lands in HOSTDIR";
  }
  hostWrite("pc.txt", "a\r\nb\nc\r\n");
  ZtRun r = zt({"put", "--crlf", host + "/pc.txt", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/pc.txt"), "a\rb\nc\r");
  r = zt({"put", host + "/pc.txt", "Disk:"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/pc.txt"), "a\r\nb\nc\r\n");
}

TEST_F(Zt, NewerCopiesOnlyANewerSource) {
  partner.file("Disk/f.txt", "new");
  ASSERT_TRUE(partner.start());
  hostWrite("f.txt", "old");
  // With the host copy two days ahead, the source is the older one: the file is skipped, and that
  // still counts as success. Two days also exceeds any difference between time zones.
  fs::last_write_time(host + "/f.txt", fs::file_time_type::clock::now() + std::chrono::hours(48));
  ZtRun r = zt({"get", "--newer", "--quiet", "Disk:f.txt", host});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hostFile("f.txt"), "old");
  fs::last_write_time(host + "/f.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
  r = zt({"get", "--newer", "Disk:f.txt", host});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hostFile("f.txt"), "new");
}

TEST_F(Zt, ReceivedNamesStayInsideHostDir) {
  partner.file("Disk/a:b", "slash");  // the Macintosh name "a/b"
  partner.file("Disk/Deep/x", "x");
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"get", "-r", "Disk:a/b", "Disk:Deep", host});
  EXPECT_EQ(r.status, 0) << r.err;
  // The slash in "a/b" became a colon, so the name is one file and not a folder "a" with something
  // in it.
  EXPECT_EQ(tree(host), (std::vector<std::string>{"Deep", "Deep/x", "a:b"}));
  // A folder without -r is refused, naming it.
  r = zt({"get", "Disk:Deep", host});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Disk:Deep"), std::string::npos) << r.err;
}

TEST(ZtNames, HostileMacNamesAreRefused) {
  struct Case {
    const char* mac;
    int accepted;
    const char* host;
  } cases[] = {
      {"a/b", 1, "a:b"},
      {"../../etc", 1, "..:..:etc"},
      {"..", 0, ""},
      {".", 0, ""},
      {"", 0, ""},
      {"bad\nname", 0, ""},
      {"del\x7F", 0, ""},
      {"/", 1, ":"},
      {".hidden", 1, ".hidden"},
  };
  for (const Case& c : cases) {
    char out[ZT_NAME_BYTES * 2] = "untouched";
    EXPECT_EQ(hostNameOf(c.mac, out, sizeof out), c.accepted) << c.mac;
    EXPECT_STREQ(out, c.accepted ? c.host : "untouched") << c.mac;
  }
  char mac[ZT_NAME_BYTES];
  EXPECT_EQ(macNameOf(std::string(31, 'n').c_str(), mac, sizeof mac), 1);
  EXPECT_EQ(macNameOf(std::string(32, 'n').c_str(), mac, sizeof mac), 0);
  EXPECT_EQ(macNameOf("x:y", mac, sizeof mac), 1);
  EXPECT_STREQ(mac, "x/y");
  MacPathParts parts;
  EXPECT_EQ(splitMacPath("Vol:Folder:", &parts), 1);
  EXPECT_EQ(parts.count, 2);
  EXPECT_EQ(parts.endsWithColon, 1);
  EXPECT_EQ(splitMacPath("Vol::x", &parts), 0);
  EXPECT_EQ(parts.tooLong, 0);
  EXPECT_EQ(splitMacPath(("Vol:" + std::string(63, 'p')).c_str(), &parts), 1);
  EXPECT_EQ(splitMacPath(("Vol:" + std::string(64, 'p')).c_str(), &parts), 0);
  EXPECT_EQ(parts.tooLong, 1);
  std::string deep = "Vol";
  for (int i = 1; i < ZT_PATH_PARTS; i++) deep += ":F";
  EXPECT_EQ(splitMacPath(deep.c_str(), &parts), 1);
  EXPECT_EQ(splitMacPath((deep + ":F").c_str(), &parts), 0);
  EXPECT_EQ(parts.tooLong, 1);
}

TEST_F(Zt, APathTooLongIsRefusedAndNoneOfItSent) {
  partner.folder("Disk");
  ASSERT_TRUE(partner.start());
  const std::string part(64, 'p');
  hostWrite("note", "x");
  for (std::vector<std::string> args : {std::vector<std::string>{"ls", "Disk:" + part},
                                        {"get", "Disk:" + part, host},
                                        {"put", host + "/note", "Disk:" + part + ":"},
                                        {"mkdir", "Disk:" + part}}) {
    size_t mark = partner.mark();
    ZtRun r = zt(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("too long"), std::string::npos) << args[0] << ": " << r.err;
    std::vector<std::string> lines = partner.requests();
    for (size_t i = mark; i < lines.size(); i++)
      EXPECT_EQ(lines[i].find("ppp"), std::string::npos) << args[0] << " sent " << lines[i];
  }
}

// Folders whose paths pass the 255 characters the partner keeps: a tree
// walk and a path down to one of them say it is too long (the folder is
// there), and what lies above arrives.
TEST_F(Zt, AFolderPathPastTheLimitIsTooLongNotMissing) {
  const std::string level(31, 'N');
  std::string deep = "Disk", macDeep = "Disk";
  for (int i = 0; i < 8; ++i) {
    deep += "/" + level;
    macDeep += ":" + level;
    partner.file(deep + "/f", "at " + std::to_string(i));
  }
  ASSERT_TRUE(partner.start());
  for (std::vector<std::string> args :
       {std::vector<std::string>{"get", "-r", "Disk", host}, {"ls", macDeep}}) {
    ZtRun r = zt(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("Path or name too long!"), std::string::npos) << args[0] << ": " << r.err;
    EXPECT_EQ(r.err.find("does not exist"), std::string::npos) << args[0] << ": " << r.err;
  }
  std::string got = host + "/Disk";
  for (int i = 0; i < 7; ++i) {
    got += "/" + level;
    EXPECT_EQ(readAll(got + "/f"), "at " + std::to_string(i)) << i;
  }
  // put -r makes no folder it could not enter: the eighth level is refused
  // before it is made, and nothing of it is left on the Macintosh.
  partner.folder("Copy");
  ZtRun r = zt({"put", "-r", host + "/Disk", "Copy"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("too long"), std::string::npos) << r.err;
  std::string made = partner.root + "/Copy/Disk";
  for (int i = 0; i < 7; ++i) made += "/" + level;
  EXPECT_TRUE(fs::exists(made + "/f")) << "the seventh level arrives";
  EXPECT_FALSE(fs::exists(made + "/" + level)) << "no eighth-level folder is made";
}

TEST_F(Zt, RefusalsNameTheFileAndExitOne) {
  partner.file("Disk/Full/inside", "x");
  ASSERT_TRUE(partner.start());
  hostWrite(std::string(32, 'n'), "long");
  // Taken before the run, so that codesSince returns the requests of this put alone. The name is
  // one character over the limit and must be refused before a request 01 goes out.
  size_t mark = partner.mark();
  ZtRun r = zt({"put", host + "/" + std::string(32, 'n'), "Disk"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(std::string(32, 'n')), std::string::npos) << r.err;
  for (const std::string& code : partner.codesSince(mark))
    EXPECT_NE(code, "01") << "nothing was opened";
  r = zt({"rm", "Disk:Full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Directory/Folder is not empty."), std::string::npos) << r.err;
  // The refusal must leave the contents alone; only the run with -r below may remove them.
  EXPECT_TRUE(fs::exists(partner.root + "/Disk/Full/inside"));
  r = zt({"rm", "-r", "Disk:Full"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(partner.root + "/Disk/Full"));
}

TEST_F(Zt, UsageErrorsAndASilentLine) {
  for (std::vector<std::string> args : {std::vector<std::string>{"frob"},
                                        {"get", "x"},
                                        {"--baud", "1200", "ls"},
                                        {"ls", "-r"},
                                        {}}) {
    EXPECT_EQ(zt(args).status, 2);
  }
  EXPECT_EQ(zt({"--help"}).status, 0);
  EXPECT_NE(zt({"get", "--help"}).out.find("zt get [-r] MACPATH... HOSTDIR"), std::string::npos);
  EXPECT_NE(zt({"--version"}).out.find("zt "), std::string::npos);
  EXPECT_EQ(zt({"--port", partner.dir + "/nothing", "ls"}).status, 4);
  ASSERT_TRUE(partner.start({"--silent-after", "1"}));
  EXPECT_EQ(zt({"ls"}).status, 3);
}

TEST_F(Zt, ALineInUseIsRefusedAtOnceNamingItsHolder) {
  partner.folder("Disk");
  ASSERT_TRUE(partner.start());
  std::string locks = partner.dir + "/locks";
  fs::create_directory(locks);
  setenv("ZTMAC_LOCK_DIR", locks.c_str(), 1);
  // This process takes COM1 as ztmac does; zt on the same line is refused.
  uartReset();
  ASSERT_EQ(biosSerialPortWord(0), UART_COM1_BASE);
  size_t mark = partner.mark();
  ZtRun r = zt({"ls"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "zt: " + partner.comPath + ": in use by PID " + std::to_string(getpid()) + "\n");
  EXPECT_EQ(partner.mark(), mark) << "nothing reached the partner";
  // Given back, the line serves zt, which leaves no lock file behind.
  uartReset();
  r = zt({"ls"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Disk:\n");
  EXPECT_TRUE(fs::is_empty(locks));
}

// A line that hangs up or goes silent in the middle of the second file:
// the first is whole, nothing of the rest is left, exit 1.
class ZtLineLost : public Zt, public ::testing::WithParamInterface<const char*> {};

TEST_P(ZtLineLost, MidTreeKeepsWholeFilesOnly) {
  // Far larger than the 60000 passed to the partner, so the line is lost while b2 is under way,
  // after the five bytes of a1 and before c3.
  std::string big(200000, 'b');
  partner.file("Disk/T/a1", "first");
  partner.file("Disk/T/b2", big);
  partner.file("Disk/T/c3", "third");
  ASSERT_TRUE(partner.start({GetParam(), "60000"}));
  ZtRun r = zt({"get", "-r", "--text", "Disk:T", host});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(hostFile("T/a1"), "first");
  EXPECT_NE(r.err.find("Disk:T:b2"), std::string::npos) << r.err;
  // The part of b2 that had already arrived must be removed, not left under the final name or a
  // temporary one.
  EXPECT_EQ(tree(host), (std::vector<std::string>{"T", "T/a1"}));
}

// Each value is the name of a partner option; the test body adds the 60000 that goes with it.
INSTANTIATE_TEST_SUITE_P(HangUpOrSilence, ZtLineLost,
                         ::testing::Values("--hangup-after", "--silent-after"));

TEST_F(Zt, AFullVolumeRefusesEachFileAndKeepsNothing) {
  hostWrite("up/one.txt", "one");
  hostWrite("up/Inner/two", std::string(5000, 't'));
  partner.folder("Disk");
  ASSERT_TRUE(partner.start({"--full"}));
  ZtRun r = zt({"put", "-r", host + "/up", "Disk"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Disk:up:one.txt"), std::string::npos) << r.err;
  // An error for the second file too shows that the copy goes on after the first refusal.
  EXPECT_NE(r.err.find("Disk:up:Inner:two"), std::string::npos) << r.err;
  // Folders may remain on the volume, but no file may, not even an empty or partly written one.
  for (const std::string& f : tree(partner.root + "/Disk")) {
    EXPECT_TRUE(fs::is_directory(partner.root + "/Disk/" + f)) << f << " left on the full volume";
  }
}

// A file with a resource fork, type and creator: its AppleDouble sidecar.
void forkedFile(MacPartner& p, const std::string& path, const std::string& data,
                const char* typeCreator, const std::string& fork) {
  // The first eight bytes are the type and the creator, four characters each, so typeCreator must
  // hold at least eight; the rest stays zero.
  uint8_t finder[FINDER_INFO_SIZE] = {};
  std::memcpy(finder, typeCreator, 8);
  uint8_t header[APPLEDOUBLE_HEADER];
  // The header records the length of the fork, and the fork's bytes must follow it directly in the
  // sidecar.
  buildAppleDouble(finder, static_cast<uint32_t>(fork.size()), header);
  p.file(path, data);
  // The sidecar goes in the same folder with "._" before the name: Disk/Top/Sub/App gets
  // Disk/Top/Sub/._App.
  fs::path f(path);
  p.file((f.parent_path() / ("._" + f.filename().string())).string(),
         std::string(reinterpret_cast<char*>(header), sizeof header) + fork);
}

// zt put onto an existing Macintosh file goes the way ztmac's copy goes: a
// whole copy takes the old file's place with its type and creator; a
// refusing volume, a hang-up or Ctrl-C leave the old file as it was and
// no temporary beside it.
TEST_F(Zt, PutOntoAnExistingFileReplacesItOnlyWhenWhole) {
  std::string body(40000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 13 % 251);
  hostWrite("up/Report", body);
  const std::string source = host + "/up/Report";
  auto oldFile = [&] {
    partner.stop();
    forkedFile(partner, "Disk/Report", "old", "WPPCSSIW", "");
  };
  auto unchanged = [&](const std::string& what) {
    partner.stop();  // a partner's own unfinished file goes with it
    EXPECT_EQ(partner.contents("Disk/Report"), "old") << what;
    EXPECT_EQ(tree(partner.root + "/Disk"), (std::vector<std::string>{"._Report", "Report"}))
        << what;
  };
  for (const char* option : {"--refuse-after", "--hangup-after"}) {
    oldFile();
    ASSERT_TRUE(partner.start({option, "20000"}));
    ZtRun r = zt({"put", source, "Disk"});
    EXPECT_NE(r.status, 0) << option;
    EXPECT_NE(r.err.find("Disk:Report"), std::string::npos) << r.err;
    unchanged(option);
  }
  // Ctrl-C once the first blocks are on the paced line.
  oldFile();
  size_t logged = readAll(partner.logPath).size();
  ASSERT_TRUE(partner.start({"--pace", "--baud", "57600"}));
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    std::string zt = std::string(ZTMAC_BIN_DIR) + "/zt";
    execl(zt.c_str(), "zt", "put", source.c_str(), "Disk", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  for (int i = 0; i < 100 && readAll(partner.logPath).find("\n04 ", logged) == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(child, SIGINT);
  int raw = 0;
  waitpid(child, &raw, 0);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 130) << raw;
  unchanged("Ctrl-C");
  // A whole copy; the same requests as ztmac's.
  oldFile();
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"put", source, "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/Report"), body);
  EXPECT_NE(partner.contents("Disk/._Report").find("WPPCSSIW"), std::string::npos);
  EXPECT_EQ(tree(partner.root + "/Disk"), (std::vector<std::string>{"._Report", "Report"}));
  std::string log = readAll(partner.logPath);
  EXPECT_NE(log.find("00 0 none .ztmac-copy-1"), std::string::npos) << log;
  EXPECT_NE(log.find("0D - ok Report"), std::string::npos) << log;
}

TEST_F(Zt, BackupAndRestoreRoundTrip) {
  std::string fork;
  // Steps of 7 modulo 256 run through all 256 byte values before they repeat, so a byte altered on
  // the way shows up in the comparison.
  for (int i = 0; i < 700; ++i) fork += static_cast<char>(i * 7);
  partner.file("Disk/Top/note.txt", "text\r");
  forkedFile(partner, "Disk/Top/Sub/App", std::string(1500, '\x01'), "APPLWILD", fork);
  // The edge cases of a pair: a file with a fork but no data, then one with a type and creator but
  // an empty fork.
  forkedFile(partner, "Disk/Top/fork only", "", "rsrcRSED", fork);
  forkedFile(partner, "Disk/odd:name", "slash", "TEXTttxt", "");
  partner.file("Disk/Top/Locked", "keep");
  partner.folder("Disk/Top/Empty");
  partner.folder("Copy");
  // Dates years apart, so that a copy stamped now cannot pass.
  int age = 1;
  for (const std::string& f : tree(partner.root + "/Disk")) {
    // Sidecars and folders get no date of their own, and age goes up only for the files that do:
    // the first is 400 days old, the next 800, and so on.
    if (f.find("._") != std::string::npos || fs::is_directory(partner.root + "/Disk/" + f))
      continue;
    fs::last_write_time(partner.root + "/Disk/" + f,
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 400 * age++));
  }
  // A locked file is one without write permission on the partner's side. It is locked last, once
  // its contents and date are set.
  fs::permissions(partner.root + "/Disk/Top/Locked",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"backup", "Disk", host});
  ASSERT_EQ(r.status, 0) << r.err;
  // The volume's contents land directly in the host folder, with no "Disk" level. Each file
  // becomes one .bin that holds both forks, so no sidecar is listed, and the empty folder is kept.
  EXPECT_EQ(tree(host), (std::vector<std::string>{"Top", "Top/Empty", "Top/Locked.bin", "Top/Sub",
                                                  "Top/Sub/App.bin", "Top/fork only.bin",
                                                  "Top/note.txt.bin", "odd:name.bin"}));
  r = zt({"restore", host, "Copy"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The partner's root: the same files, sidecars (type, creator, resource
  // fork), dates and lock.
  std::vector<std::string> original = tree(partner.root + "/Disk"),
                           copy = tree(partner.root + "/Copy");
  EXPECT_EQ(copy, original);
  for (const std::string& f : original) {
    std::string a = partner.root + "/Disk/" + f, b = partner.root + "/Copy/" + f;
    if (fs::is_directory(a)) continue;
    EXPECT_EQ(partner.contents("Copy/" + f), partner.contents("Disk/" + f)) << f;
    // Sidecars are compared by contents only. For the files themselves, the two seconds allow for
    // rounding of dates, which is tiny next to the 400 days between files.
    if (f.find("._") == std::string::npos) {
      EXPECT_LE(std::chrono::abs(fs::last_write_time(a) - fs::last_write_time(b)),
                std::chrono::seconds(2))
          << f;
      EXPECT_EQ(fs::status(a).permissions() & fs::perms::owner_write,
                fs::status(b).permissions() & fs::perms::owner_write)
          << f;
    }
  }
  // The comparison above would also pass if both files had lost the lock, so the copy is checked
  // on its own.
  EXPECT_EQ(fs::status(partner.root + "/Copy/Top/Locked").permissions() & fs::perms::owner_write,
            fs::perms::none);
  fs::permissions(partner.root + "/Disk/Top/Locked", fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(partner.root + "/Copy/Top/Locked", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace

// --- A partner that answers what no real one would ---------------------------

// The in-process partner's listing names, swapped on the way out: a file
// or folder of the root answers under a name the host must not take. (An
// empty name is the end of a listing, so it cannot be sent as an entry.)
const std::vector<std::pair<std::string, std::string>> HOSTILE_NAMES = {
    {"dot", "."},         {"up:", "..:"},  {"esc", "x\x1b]0;owned\x07y"},
    {"nl", "two\nlines"}, {"tab", "a\tb"},
};
// The file whose MacBinary header names a place outside the target.
const char HEADER_FILE[] = "hdr";
// These 35 bytes fit the 63 that a MacBinary name may have; swapHeaderName fills the rest with
// slashes.
const char HEADER_NAME[] = "../../../../../../tmp/zt-escape\x1b[2J";

// Replaces the name in a listing entry in place. The name starts after 19 bytes of record, so an
// answer of 19 bytes or fewer has none and passes unchanged. The length follows the new name:
// "dot" in an answer of 22 bytes becomes "." in one of 20, and "nl" grows from 21 to 28, so the
// buffer needs room beyond the original length.
void swapListingName(Answer* a) {
  const int record = 19;
  if (a->length <= record) return;
  std::string name(reinterpret_cast<char*>(a->data + record), a->length - record);
  for (const auto& [from, to] : HOSTILE_NAMES) {
    if (name != from) continue;
    std::memcpy(a->data + record, to.data(), to.size());
    a->length = record + static_cast<int>(to.size());
    return;
  }
}

// The PC selects a swapped name: the partner is given the real one, so
// that the hostile name leads somewhere real.
void unswapSelectedName(uint8_t request, uint8_t* data, int* length) {
  const int record = 19;
  // Other requests, short ones and those whose first byte is not zero pass through untouched.
  if (request != 0x00 || *length < record || data[0] != 0) return;
  std::string name(reinterpret_cast<char*>(data + record), *length - record);
  for (const auto& [from, to] : HOSTILE_NAMES) {
    std::string real = from, swapped = to;
    // A listing marks a folder with a closing colon, but a selection comes without it, so "up:"
    // and "..:" are compared as "up" and "..".
    if (real.back() == ':') real.pop_back(), swapped.pop_back();
    if (name != swapped) continue;
    std::memcpy(data + record, real.data(), real.size());
    *length = record + static_cast<int>(real.size());
    return;
  }
}

void swapHeaderName(Answer* a) {
  uint8_t* h = a->data;
  // Only a block of at least 128 bytes that opens with a zero byte, the length 3 and "hdr" is
  // taken for the header; the file's other data passes through unchanged.
  if (a->length < 128 || h[0] != 0 || h[1] != std::strlen(HEADER_FILE) ||
      std::memcmp(h + 2, HEADER_FILE, h[1]) != 0)
    return;
  h[1] = 63;
  std::memset(h + 2, '/', 63);
  std::memcpy(h + 2, HEADER_NAME, std::strlen(HEADER_NAME));
  // The checksum covers bytes 0 to 123 and is stored high byte first in the two after them.
  // Without a new one, the altered header would look damaged, and the name in it would not be put
  // to the test.
  uint16_t crc = macBinaryCrc(h, 124);
  h[124] = static_cast<uint8_t>(crc >> 8);
  h[125] = static_cast<uint8_t>(crc);
}

// The answer's type must match the request, so an answer of another type to the same request goes
// out as it is.
void hostileAnswer(uint8_t request, Answer* a) {
  if (request == 0x00 && a->type == 0x00) swapListingName(a);
  if (request == 0x03 && a->type == 0x03) swapHeaderName(a);
}

// Every path below dir with its contents (files) or "/" (directories).
std::map<std::string, std::string> snapshot(const std::string& dir) {
  // Comparing two of these maps shows added, removed and altered files at once.
  std::map<std::string, std::string> all;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    all[rel] = e.is_directory() ? "/" : readAll(e.path().string());
  }
  return all;
}

TEST_F(Zt, AHostilePartnerCannotWriteOutsideHostDir) {
  for (const auto& [from, to] : HOSTILE_NAMES) {
    if (from.back() == ':') {
      partner.file("Disk/up/inner", "inner");
    } else {
      partner.file("Disk/" + from, "hostile " + from);
    }
  }
  partner.file("Disk/:etc:passwd", "absolute-looking");  // the Macintosh name "/etc/passwd"
  partner.file("Disk/:..:..:out", "climbing");           // "/../../out"
  partner.file(std::string("Disk/") + HEADER_FILE, "header");
  partner.file("Disk/plain", "plain");
  // HOSTDIR sits deep in the temporary tree, so that a climb lands inside it.
  std::string hostDir = host + "/a/b/c";
  fs::create_directories(hostDir);
  std::map<std::string, std::string> before = snapshot(partner.dir);
  HostilePartner hostile(partner.root, unswapSelectedName, hostileAnswer);
  const std::vector<std::string> safe = {":..:..:out", ":etc:passwd", "hdr", "plain"};
  for (const char* form : {"--text", "--macbinary", "--newer"}) {
    fs::remove_all(hostDir);
    fs::create_directories(hostDir);
    ZtRun r = zt({"get", "-r", form, "--port", hostile.slavePath, "Disk", hostDir});
    EXPECT_EQ(r.status, 1) << form << r.err;
    std::string suffix = std::string(form) == "--macbinary" ? ".bin" : "";
    std::vector<std::string> expected = {"Disk"};
    for (const std::string& n : safe) expected.push_back("Disk/" + n + suffix);
    EXPECT_EQ(tree(hostDir), expected) << form;
    EXPECT_NE(readAll(hostDir + "/Disk/:..:..:out" + suffix).find("climbing"), std::string::npos)
        << form;
    // Each refused name is in the messages, its control characters shown, not sent.
    for (const char* shown : {"Disk:..:", "Disk:.:", "Disk:x\\x1B]0;owned\\x07y:",
                              "Disk:two\\x0Alines:", "Disk:a\\x09b:"}) {
      EXPECT_NE(r.err.find(shown), std::string::npos) << shown << " in " << r.err;
    }
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "a control character reached the terminal";
    EXPECT_EQ(r.err.find('\t'), std::string::npos);
    // Outside HOSTDIR the temporary tree is as it was.
    std::map<std::string, std::string> after = snapshot(partner.dir);
    for (auto it = after.begin(); it != after.end();) {
      it = it->first.rfind("host/a/b/c/", 0) == 0 ? after.erase(it) : std::next(it);
    }
    after.erase("out");  // zt's own output, kept by the test
    after.erase("err");
    EXPECT_EQ(after, before) << form;
  }
  EXPECT_FALSE(fs::exists("/tmp/zt-escape"));
}
