// zt as its users run it: the real program against the real macpartner over
// a pseudo-terminal, on temporary folders, judged by exit status, output and
// the files on both sides.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "../link/partner_link.h"
#include "zt/ztnames.h"

namespace {

struct ZtRun {
  int status;
  std::string out, err;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Zt : public ::testing::Test {
 protected:
  void SetUp() override {
    host = partner.dir + "/host";
    fs::create_directory(host);
  }
  ZtRun zt(const std::vector<std::string>& args) {
    std::string cmd = quoted(std::string(ZTMAC_BIN_DIR) + "/zt");
    for (const std::string& a : args) cmd += " " + quoted(a);
    cmd += " >" + quoted(partner.dir + "/out") + " 2>" + quoted(partner.dir + "/err") + " </dev/null";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(partner.dir + "/out"), readAll(partner.dir + "/err")};
  }
  std::string hostFile(const std::string& name) { return readAll(host + "/" + name); }
  void hostWrite(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(host + "/" + name).parent_path());
    std::ofstream(host + "/" + name, std::ios::binary) << bytes;
  }
  // Host files below dir, as relative paths, sorted.
  static std::vector<std::string> tree(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  MacPartner partner;
  std::string host;
};

TEST_F(Zt, ListsVolumesFoldersAndOneFile) {
  partner.file("Disk/Docs/note.txt", "12345");
  partner.folder("Disk/Empty");
  partner.folder("Other");
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"ls"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Disk:\nOther:\n");
  r = zt({"ls", "-l", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("folder"), std::string::npos);
  EXPECT_NE(r.out.find("Docs:"), std::string::npos);
  EXPECT_NE(r.out.find("Empty:"), std::string::npos);
  r = zt({"ls", "-l", "Disk:Docs:note.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 4), "file");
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
      {{"get", "--crlf", "Disk:mac.txt"}, "mac.txt", "A\r\nB\r\nC\r"},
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
  partner.file("Disk/a:b", "slash");        // the Macintosh name "a/b"
  partner.file("Disk/Deep/x", "x");
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"get", "-r", "Disk:a/b", "Disk:Deep", host});
  EXPECT_EQ(r.status, 0) << r.err;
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
      {"a/b", 1, "a:b"}, {"../../etc", 1, "..:..:etc"}, {"..", 0, ""}, {".", 0, ""}, {"", 0, ""},
      {"bad\nname", 0, ""}, {"del\x7F", 0, ""}, {"/", 1, ":"}, {".hidden", 1, ".hidden"},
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
}

TEST_F(Zt, RefusalsNameTheFileAndExitOne) {
  partner.file("Disk/Full/inside", "x");
  ASSERT_TRUE(partner.start());
  hostWrite(std::string(32, 'n'), "long");
  size_t mark = partner.mark();
  ZtRun r = zt({"put", host + "/" + std::string(32, 'n'), "Disk"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(std::string(32, 'n')), std::string::npos) << r.err;
  for (const std::string& code : partner.codesSince(mark)) EXPECT_NE(code, "01") << "nothing was opened";
  r = zt({"rm", "Disk:Full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Directory/Folder is not empty."), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(partner.root + "/Disk/Full/inside"));
  r = zt({"rm", "-r", "Disk:Full"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(partner.root + "/Disk/Full"));
}

TEST_F(Zt, UsageErrorsAndASilentLine) {
  for (std::vector<std::string> args : {std::vector<std::string>{"frob"}, {"get", "x"}, {"--baud", "1200", "ls"},
                                        {"ls", "-r"}, {}}) {
    EXPECT_EQ(zt(args).status, 2);
  }
  EXPECT_EQ(zt({"--help"}).status, 0);
  EXPECT_NE(zt({"get", "--help"}).out.find("zt get [-r] MACPATH... HOSTDIR"), std::string::npos);
  EXPECT_NE(zt({"--version"}).out.find("zt "), std::string::npos);
  EXPECT_EQ(zt({"--port", partner.dir + "/nothing", "ls"}).status, 3);
  ASSERT_TRUE(partner.start({"--silent-after", "1"}));
  EXPECT_EQ(zt({"ls"}).status, 3);
}

TEST_F(Zt, ALineLostMidTreeKeepsWholeFilesOnly) {
  std::string big(200000, 'b');
  partner.file("Disk/T/a1", "first");
  partner.file("Disk/T/b2", big);
  partner.file("Disk/T/c3", "third");
  ASSERT_TRUE(partner.start({"--hangup-after", "60000"}));
  ZtRun r = zt({"get", "-r", "--text", "Disk:T", host});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(hostFile("T/a1"), "first");
  for (const std::string& name : tree(host)) {
    EXPECT_TRUE(name == "T" || name == "T/a1") << name << " left behind";
  }
}

TEST_F(Zt, BackupAndRestoreRoundTrip) {
  partner.file("Disk/Top/note.txt", "text\r");
  partner.file("Disk/Top/Sub/data", std::string(1500, '\x01'));
  partner.file("Disk/odd:name", "slash");
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"backup", "Disk", host});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tree(host), (std::vector<std::string>{"Top", "Top/Sub", "Top/Sub/data.bin", "Top/note.txt.bin",
                                                 "odd:name.bin"}));
  partner.folder("Copy");
  r = zt({"restore", host, "Copy"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"Top/note.txt", "Top/Sub/data", "odd:name"}) {
    EXPECT_EQ(partner.contents(std::string("Copy/") + f), partner.contents(std::string("Disk/") + f)) << f;
    auto a = fs::last_write_time(partner.root + "/Copy/" + f), b = fs::last_write_time(partner.root + "/Disk/" + f);
    EXPECT_LE(std::chrono::abs(a - b), std::chrono::seconds(2)) << f;
  }
}

}  // namespace
