// zt against partners that break the protocol's promises: a file longer or
// shorter than announced, a listing that never ends, a line that goes
// silent, a port that cannot be opened. Each ends with its message and
// leaves nothing on the host that looks like a copy.
#include <sys/stat.h>

#include "zt_support.h"

namespace {

// The most entries a listing may name: as many as a Macintosh folder holds.
constexpr long CUT_OFF = 32767;

// What the hostile partner bends; set by each test before it starts.
struct Bend {
  std::string name;        // the file whose select answer and reads are bent
  long announce = -1;      // its size in the select answer (-1: as it is)
  int endless = 0;         // its reads answer full blocks for ever
  long headerData = -1;    // MacBinary: the data fork length its header shows
  int noHeader = 0;        // MacBinary: the first block is no header
  int endlessListing = 0;  // every folder's listing goes on for ever
  // Seen by the filters.
  std::string selected;  // the name of the last select
  int selectSub = -1;    // the sub-function of the last 00h
  int reads = 0;         // read requests while name was selected
  long listed = 0;       // entries the endless listing has named
};
Bend bend;

void put32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

void seeRequest(uint8_t request, uint8_t* data, int* length) {
  if (request == 0x00 && *length >= 1) {
    bend.selectSub = data[0];
    if (data[0] == 0 && *length >= 19)
      bend.selected.assign(reinterpret_cast<char*>(data + 19), static_cast<size_t>(*length - 19));
  }
  if (request == 0x03 && bend.selected == bend.name) ++bend.reads;
}

void bendAnswer(uint8_t request, Answer* a) {
  const bool named = !bend.name.empty() && bend.selected == bend.name;
  if (request == 0x00 && bend.selectSub == 0 && named && bend.announce >= 0 && a->length > 19)
    put32(a->data + 2, static_cast<uint32_t>(bend.announce));
  if (request == 0x00 && bend.selectSub == 2 && bend.endlessListing) {
    std::string entry = "f" + std::to_string(++bend.listed);
    a->type = 0x00;
    std::memset(a->data, 0, 19);
    a->data[0] = 2;
    a->data[5] = 1;
    a->data[14] = 0x4A;  // a date in 2017
    a->data[15] = 0x21;
    std::memcpy(a->data + 19, entry.data(), entry.size());
    a->length = 19 + static_cast<int>(entry.size());
  }
  if (request != 0x03 || !named) return;
  if (bend.endless) {
    a->type = 0x03;
    std::memset(a->data, 'e', 512);
    a->length = 512;
  }
  if (bend.reads == 1 && a->length >= 128) {
    if (bend.headerData >= 0) put32(a->data + 83, static_cast<uint32_t>(bend.headerData));
    if (bend.noHeader) a->data[0] = 1;
  }
}

class ZtFaults : public Zt {
 protected:
  void SetUp() override {
    Zt::SetUp();
    bend = Bend();
  }
  void startHostile() {
    hostile = std::make_unique<HostilePartner>(partner.root, seeRequest, bendAnswer);
  }
  ZtRun ztHostile(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--port", hostile->slavePath});
    return zt(args);
  }
  std::unique_ptr<HostilePartner> hostile;
};

// A file announced as 20 bytes: the first block that goes past that ends
// the read, whether the partner would stop or send for ever.
TEST_F(ZtFaults, AFileLongerThanAnnouncedIsCutOffAtOnce) {
  partner.file("Disk/grows", std::string(3000, 'x'));
  startHostile();
  for (int endless : {0, 1}) {
    bend.name = "grows";
    bend.announce = 20;
    bend.endless = endless;
    bend.reads = 0;
    ZtRun r = ztHostile({"get", "--text", "Disk:grows", host});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Disk:grows: went on past the 20 bytes announced, cut off, not kept"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(bend.reads, 1) << "no read after the one that went past";
    EXPECT_TRUE(tree(host).empty()) << endless;
  }
}

// Shorter than announced: by the item record (text), by the MacBinary
// header's data fork length, or with no header at all.
TEST_F(ZtFaults, AFileShorterThanAnnouncedLeavesNothing) {
  partner.file("Disk/shrank", std::string(5000, 's'));
  startHostile();
  struct Case {
    const char* form;
    long announce, headerData;
    int noHeader;
    const char* message;
  } cases[] = {
      {"--text", 6000, -1, 0, "ended after 5000 bytes of the 6000 announced, not kept"},
      {"--text", 5001, -1, 0, "ended after 5000 bytes of the 5001 announced, not kept"},
      {"--macbinary", -1, 6000, 0, "ended after 5248 bytes of the 6144 announced, not kept"},
      {"--macbinary", -1, -1, 1, "arrived without a MacBinary header, not kept"},
      {"--macbinary", -1, 0x80000000L, 0, "arrived without a MacBinary header, not kept"},
  };
  for (const Case& c : cases) {
    bend.name = "shrank";
    bend.announce = c.announce;
    bend.headerData = c.headerData;
    bend.noHeader = c.noHeader;
    bend.reads = 0;
    ZtRun r = ztHostile({"get", c.form, "Disk:shrank", host});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(std::string("Disk:shrank: ") + c.message), std::string::npos) << r.err;
    EXPECT_TRUE(tree(host).empty()) << c.message;
  }
  // As announced, it arrives.
  bend = Bend();
  ZtRun r = ztHostile({"get", "--text", "Disk:shrank", host});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hostFile("shrank"), std::string(5000, 's'));
}

TEST_F(ZtFaults, AListingThatNeverEndsIsCutOffWithItsMemoryBounded) {
  partner.file("Disk/a", "a");
  startHostile();
  bend.endlessListing = 1;
  ZtProcess p;
  p.start({"--port", hostile->slavePath, "ls", "Disk"}, partner.dir);
  ASSERT_TRUE(p.ends(110000)) << "the listing was not cut off";
  EXPECT_EQ(p.status, 1) << p.err();
  EXPECT_NE(p.err().find("Disk: the listing does not end, cut off after 32767 entries"),
            std::string::npos)
      << p.err();
  EXPECT_EQ(bend.listed, CUT_OFF);
  EXPECT_LT(p.maxRssKb, 64 * 1024) << "kilobytes";
}

// SIGTERM ends zt at once wherever it waits: in a listing the partner keeps
// going, in a tree walk over it, and in a wait on a partner fallen silent
// (whose own deadline is 10 s). A file under way leaves nothing.
TEST_F(ZtFaults, SigtermEndsEveryLoopAndWait) {
  partner.file("Disk/a", "a");
  partner.file("Disk/big", std::string(200000, 'b'));
  startHostile();
  struct Case {
    std::vector<std::string> args;
    int endlessListing;
  } cases[] = {
      {{"--port", hostile->slavePath, "ls", "Disk"}, 1},
      {{"--port", hostile->slavePath, "get", "-r", "Disk", host}, 1},
      {{"get", "--text", "Disk:big", host}, 0},
  };
  ASSERT_TRUE(partner.start({"--silent-after", "30000"}));
  for (const Case& c : cases) {
    bend = Bend();
    bend.endlessListing = c.endlessListing;
    ZtProcess p;
    p.start(c.args, partner.dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(kill(p.pid, SIGTERM), 0);
    ASSERT_TRUE(p.ends(3000)) << c.args[2] << ": still running after SIGTERM";
    EXPECT_EQ(p.status, 130) << p.err();
    EXPECT_NE(p.err().find("zt: interrupted"), std::string::npos) << p.err();
    EXPECT_LT(bend.listed, CUT_OFF) << "the listing had ended by itself";
    std::vector<std::string> left = tree(host);
    for (const std::string& n : left) EXPECT_NE(n.find("Disk"), std::string::npos) << n;
    fs::remove_all(host);
    fs::create_directory(host);
  }
}

// The port's own reason, and an exit status of its own; a port that opens
// but where nobody answers is 3.
TEST_F(ZtFaults, APortThatCannotBeOpenedSaysWhy) {
  std::string plain = partner.dir + "/plain-file";
  std::ofstream(plain) << "not a line";
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  std::string slave = ptsname(master);
  // Only the group may use it: a user outside the group is refused, as
  // with a serial port of the group dialout.
  struct group* dialout = getgrnam("dialout");
  int runAs = -1;
  if (geteuid() == 0) {
    ASSERT_NE(dialout, nullptr);
    ASSERT_EQ(chown(slave.c_str(), 0, dialout->gr_gid), 0);
    runAs = 65534;  // nobody
  }
  ASSERT_EQ(chmod(slave.c_str(), geteuid() == 0 ? 0660 : 0), 0);
  struct Case {
    std::string port;
    int runAs;
    std::vector<std::string> said;
  } cases[] = {
      {partner.dir + "/nothing", -1, {"No such file or directory"}},
      {plain, -1, {"not a serial device"}},
      // A character device that is no terminal at all (no line settings).
      {"/dev/null", -1, {"not a serial device"}},
      {slave, runAs, {"Permission denied", runAs >= 0 ? "group dialout" : "group", "usermod"}},
  };
  for (const Case& c : cases) {
    ZtProcess p;
    p.start({"--port", c.port, "ls"}, partner.dir, c.runAs);
    ASSERT_TRUE(p.ends(10000));
    EXPECT_EQ(p.status, 4) << c.port << ": " << p.err();
    EXPECT_NE(p.err().find("zt: " + c.port + ": "), std::string::npos) << p.err();
    for (const std::string& s : c.said) EXPECT_NE(p.err().find(s), std::string::npos) << p.err();
  }
  close(master);
  EXPECT_NE(zt({"--help"}).out.find("4 the serial device cannot be opened"), std::string::npos);
}

TEST_F(ZtFaults, AMissingMacintoshItemIsNoSuchFile) {
  partner.file("Disk/here", "x");
  ASSERT_TRUE(partner.start());
  for (std::vector<std::string> args : {std::vector<std::string>{"get", "Disk:gone", host},
                                        {"ls", "Disk:gone"},
                                        {"rm", "Disk:gone"}}) {
    ZtRun r = zt(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("zt: Disk:gone: No such file\n"), std::string::npos) << r.err;
  }
  // A folder on the way that is not there is still a missing folder.
  ZtRun r = zt({"get", "Disk:NoFolder:file", host});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Directory/Folder does not exist."), std::string::npos) << r.err;
  EXPECT_TRUE(tree(host).empty());
}

// Request frames lost on the way to the partner are sent again: put and
// restore arrive whole.
TEST_F(ZtFaults, PutAndRestoreOutlastLostRequestFrames) {
  partner.folder("Disk");
  hostWrite("tree/one", std::string(3000, '1'));
  hostWrite("tree/sub/two", std::string(1500, '2'));
  ASSERT_TRUE(partner.start({"--drop-request-every", "25"}));
  ZtRun r = zt({"put", "-r", host + "/tree", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = zt({"restore", host + "/tree", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/tree/one"), std::string(3000, '1'));
  EXPECT_EQ(partner.contents("Disk/tree/sub/two"), std::string(1500, '2'));
  EXPECT_EQ(partner.contents("Disk/one"), std::string(3000, '1'));
  EXPECT_EQ(partner.contents("Disk/sub/two"), std::string(1500, '2'));
  EXPECT_NE(readAll(partner.logPath).find("# fault: dropped request frame"), std::string::npos);
}

}  // namespace
