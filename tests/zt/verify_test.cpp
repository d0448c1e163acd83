// zt --verify against the real macpartner through linkrelay: a copy that
// the link's 8-bit checksum passes changed is made again and arrives exact,
// a copy that keeps arriving changed fails whole, and on a clean line every
// form of copy reads back the same at the first try.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "../link/partner_link.h"
#include "../link/relay_link.h"
#include "partner/appledouble.h"

namespace {

struct ZtResult {
  int status;
  std::string out, err;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 r(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(r());
  return s;
}

class ZtVerify : public ::testing::Test {
 protected:
  void SetUp() override {
    host = partner.dir + "/host";
    fs::create_directory(host);
    partner.folder("Disk");
  }
  void TearDown() override { relay.stop(); }
  // The partner (started once) behind a relay with these faults.
  void line(const std::vector<std::string>& faults) {
    if (partner.pid < 0) {
      ASSERT_TRUE(partner.start());
    }
    relay.stop();
    fs::remove(partner.dir + "/relay.err");
    ASSERT_TRUE(relay.start(partner.ptyPath, faults, partner.dir + "/relay.err"));
  }
  ZtResult zt(const std::vector<std::string>& args) {
    std::string cmd =
        shellQuoted(std::string(ZTMAC_BIN_DIR) + "/zt") + " --port " + shellQuoted(relay.path);
    for (const std::string& a : args) cmd += " " + shellQuoted(a);
    cmd += " >" + shellQuoted(partner.dir + "/out") + " 2>" + shellQuoted(partner.dir + "/err") +
           " </dev/null";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(partner.dir + "/out"),
            readFile(partner.dir + "/err")};
  }
  // Opens of the partner's files since the mark: for writing (mode 1,
  // plus 4 or 8) or for reading (mode 3, plus 4 or 8).
  int opensSince(size_t mark, int writing) {
    int n = 0;
    std::vector<std::string> lines = partner.requests();
    for (size_t i = mark; i < lines.size(); ++i) {
      if (lines[i].rfind("01 ", 0) != 0 || lines[i].find(" ok ") == std::string::npos) continue;
      int mode = std::atoi(lines[i].c_str() + 3);
      if (((mode & 3) == 1) == (writing != 0)) ++n;
    }
    return n;
  }
  // Pairs the relay made in one direction, from its report.
  static int pairsMade(const std::string& report, const char* direction) {
    std::string key = std::string("linkrelay: ") + direction + ": ";
    size_t at = report.find(key);
    if (at == std::string::npos) return -1;
    size_t comma = report.find("bit errors, ", at);
    return comma == std::string::npos ? -1 : std::atoi(report.c_str() + comma + 12);
  }
  MacPartner partner;
  LinkRelay relay;
  std::string host;
};

// One pair of errors in a data frame: without --verify the file arrives
// changed with exit 0 (the hole), with it the copy is made again and exact.
TEST_F(ZtVerify, APairTheChecksumMissesIsCaughtAndCopiedAgain) {
  const std::string body = randomBytes(200000, 1);
  struct Case {
    const char* command;
    const char* pair;  // in the frames that carry the file
  } cases[] = {{"put", "pc:60000"}, {"get", "mac:60000"}};
  for (const Case& c : cases) {
    for (int verify = 0; verify < 2; ++verify) {
      std::string what = std::string(c.command) + (verify ? " --verify" : "");
      fs::remove(partner.root + "/Disk/f.dat");
      fs::remove(host + "/f.dat");
      std::vector<std::string> args = {c.command, "--text"};
      if (verify) args.push_back("--verify");
      if (std::strcmp(c.command, "put") == 0) {
        std::ofstream(host + "/f.dat", std::ios::binary) << body;
        args.insert(args.end(), {host + "/f.dat", "Disk"});
      } else {
        partner.file("Disk/f.dat", body);
        args.insert(args.end(), {"Disk:f.dat", host});
      }
      line({"--seed", "7", "--pair", c.pair});
      size_t mark = partner.mark();
      ZtResult r = zt(args);
      std::string report = relay.stop();
      ASSERT_EQ(pairsMade(report, c.pair[0] == 'p' ? "pc" : "mac"), 1) << what << report;
      EXPECT_EQ(r.status, 0) << what << r.err;
      std::string arrived =
          readFile(c.pair[0] == 'p' ? partner.root + "/Disk/f.dat" : host + "/f.dat");
      ASSERT_EQ(arrived.size(), body.size()) << what;
      if (verify) {
        EXPECT_TRUE(arrived == body) << what << ": the copy differs";
        // Copied twice: two writes of a put; of a get two reads, each read again.
        int toMac = c.pair[0] == 'p';
        EXPECT_EQ(opensSince(mark, toMac), toMac ? 2 : 4) << what;
      } else {
        EXPECT_FALSE(arrived == body) << what << ": the pair was not in the file's data";
      }
    }
  }
}

// Pairs in every copy: each read-back differs, so after the first copy and
// three more the file fails, named, and nothing of it is left on either side.
TEST_F(ZtVerify, ACopyThatAlwaysDiffersFailsAfterThreeMoreAndLeavesNothing) {
  const std::string body = randomBytes(60000, 2);
  std::ofstream(host + "/up.dat", std::ios::binary) << body;
  partner.file("Disk/down.dat", body);
  // A put: every stored copy is changed, the read-back is clean.
  line({"--pair", "pc:1000+15000"});
  size_t mark = partner.mark();
  ZtResult r = zt({"put", "--verify", "--text", host + "/up.dat", "Disk"});
  relay.stop();
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Disk:up.dat"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Verify error!"), std::string::npos) << r.err;
  EXPECT_EQ(opensSince(mark, 1), 4);
  EXPECT_FALSE(fs::exists(partner.root + "/Disk/up.dat"));
  // The same onto an existing Macintosh file: each copy is read back under
  // its temporary name, so the old file never leaves its place. (The pairs
  // fall in the copies' data, never in the requests of the read-back.)
  partner.file("Disk/up.dat", "old contents");
  line({"--pair", "pc:1000+17000"});
  r = zt({"put", "--verify", "--text", host + "/up.dat", "Disk"});
  relay.stop();
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Verify error!"), std::string::npos) << r.err;
  EXPECT_EQ(partner.contents("Disk/up.dat"), "old contents");
  for (auto& e : fs::directory_iterator(partner.root + "/Disk"))
    EXPECT_EQ(e.path().filename().string().find(".ztmac-copy-"), std::string::npos) << e.path();
  fs::remove(partner.root + "/Disk/up.dat");
  // A get: every read is changed, each differently; an older host file of
  // that name stays as it was.
  std::ofstream(host + "/down.dat", std::ios::binary) << "old contents";
  line({"--pair", "mac:1000+15000"});
  mark = partner.mark();
  r = zt({"get", "--verify", "--text", "Disk:down.dat", host});
  relay.stop();
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Disk:down.dat"), std::string::npos) << r.err;
  EXPECT_EQ(opensSince(mark, 0), 8) << "four copies, each read again";
  EXPECT_EQ(readFile(host + "/down.dat"), "old contents");
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(host)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, (std::vector<std::string>{"down.dat", "up.dat"}));
}

// Bytes lost on the line, in a frame or around one, either way: the copy
// ends exact with exit 0, or fails with its name and leaves no wrong file.
TEST_F(ZtVerify, LostBytesEndExactOrInAFailureThatSaysSo) {
  const std::string body = randomBytes(100000, 5);
  const char* drops[] = {"pc:30000-30000", "pc:30000-30700", "mac:30000-30003", "mac:30000-31000"};
  for (const char* drop : drops) {
    for (int toMac = 0; toMac < 2; ++toMac) {
      std::string what = std::string(drop) + (toMac ? " put" : " get");
      fs::remove(partner.root + "/Disk/f.dat");
      fs::remove(host + "/f.dat");
      std::vector<std::string> args;
      if (toMac) {
        std::ofstream(host + "/f.dat", std::ios::binary) << body;
        args = {"put", "--verify", "--text", host + "/f.dat", "Disk"};
      } else {
        partner.file("Disk/f.dat", body);
        args = {"get", "--verify", "--text", "Disk:f.dat", host};
      }
      line({"--drop", drop});
      ZtResult r = zt(args);
      relay.stop();
      const std::string target = toMac ? partner.root + "/Disk/f.dat" : host + "/f.dat";
      if (r.status == 0) {
        EXPECT_TRUE(readFile(target) == body) << what << ": exit 0, the file differs";
      } else {
        EXPECT_EQ(r.status, 1) << what << r.err;
        EXPECT_NE(r.err.find("f.dat"), std::string::npos) << what << r.err;
        // The removal of a sent file may not reach a partner the line lost
        // track of: what is left is then the whole file.
        if (toMac && fs::exists(target)) {
          EXPECT_TRUE(readFile(target) == body) << what << ": a failed put left a wrong file";
        }
      }
      if (!toMac) {
        std::vector<std::string> left;
        for (auto& e : fs::directory_iterator(host)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left,
                  r.status == 0 ? std::vector<std::string>{"f.dat"} : std::vector<std::string>{})
            << what;
      }
    }
  }
}

// A clean line: every form reads back the same the first time (no copy is
// made twice), MacBinary streams whose headers the partner writes anew and
// characters its table does not pair both ways included.
TEST_F(ZtVerify, EveryFormReadsBackTheSameOnACleanLine) {
  std::string text = "Line one\r\nZweite Zeile \x84\x94\x81\r\nbox \xC9\xCD\xBB \xE0\r\n";
  std::string fork = randomBytes(3000, 3);
  uint8_t finder[FINDER_INFO_SIZE] = {};
  std::memcpy(finder, "APPLWILD", 8);
  uint8_t header[APPLEDOUBLE_HEADER];
  buildAppleDouble(finder, static_cast<uint32_t>(fork.size()), header);
  partner.file("Disk/Vol/App", randomBytes(1500, 4));
  partner.file("Disk/Vol/._App",
               std::string(reinterpret_cast<char*>(header), sizeof header) + fork);
  partner.file("Disk/Vol/note", "mac\rtext\r");
  partner.file("Disk/Vol/empty", "");
  std::ofstream(host + "/pc.txt", std::ios::binary) << text;
  line({});
  struct Case {
    std::vector<std::string> args;
    int copies;  // files the command copies
  } cases[] = {
      {{"put", "--verify", "--crlf", host + "/pc.txt", "Disk"}, 1},
      {{"put", "--verify", "--intl", host + "/pc.txt", "Disk"}, 1},
      {{"put", "--verify", "--ascii", host + "/pc.txt", "Disk"}, 1},
      {{"get", "--verify", "--text", "--crlf", "--intl", "Disk:Vol:note", host}, 1},
      {{"backup", "--verify", "Disk:Vol", host + "/b"}, 3},
      {{"restore", "--verify", host + "/b", "Disk:Vol"}, 3},
  };
  fs::create_directory(host + "/b");
  for (const Case& c : cases) {
    size_t mark = partner.mark();
    ZtResult r = zt(c.args);
    EXPECT_EQ(r.status, 0) << c.args[2] << r.err;
    int toMac = c.args[0] == "put" || c.args[0] == "restore";
    EXPECT_EQ(opensSince(mark, 1), toMac ? c.copies : 0) << c.args[0] << c.args[2];
    EXPECT_EQ(opensSince(mark, 0), toMac ? c.copies : 2 * c.copies) << c.args[0] << c.args[2];
  }
  // The restore wrote the backup's forks back over the volume's own.
  EXPECT_EQ(partner.contents("Disk/Vol/._App").substr(APPLEDOUBLE_HEADER), fork);
}

}  // namespace
