// MacBinary agreement with an implementation nobody here wrote: the
// macutils tools (macsave splits a MacBinary stream into forks, macstream
// builds one from them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "partner/appledouble.h"
#include "partner_helpers.h"

namespace {

bool haveMacutils() {
  return system("command -v macsave >/dev/null && command -v macstream >/dev/null") == 0;
}

// Returns the raw status from system(), which is 0 only if the shell ended with 0. With commands
// joined by "&&", a failure in any step shows up here.
int run(const std::string& command) { return system(command.c_str()); }

// The text must not contain a single quote, which would end the quoting early; blanks and other
// special characters are fine.
std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

// Builds a volume "Disk" with one file and its sidecar, then serves it from a thread. The "work"
// folder beside it is where the tools leave their output.
struct Oracle : ::testing::Test {
  TempTree t;
  ServedPartner* p = nullptr;
  std::string data, rsrc;
  void SetUp() override {
    // A skip ends SetUp at once and the test body doesn't run. TearDown still does, which is
    // harmless because p is still null.
    if (!haveMacutils()) GTEST_SKIP() << "macutils (macsave, macstream) is not installed";
    resetPartnerOptions();
    t.folder("Disk");
    t.folder("work");
    // The pattern repeats every 251 bytes, which doesn't divide the 512-byte transfer block, so a
    // lost or repeated block shows. With the final CR there are 1001 bytes; neither fork is a
    // multiple of 128, so both need padding.
    for (int i = 0; i < 1000; i++) data += static_cast<char>(i * 7 % 251);
    data += "\r";
    for (int i = 0; i < 300; i++) rsrc += static_cast<char>(255 - i % 256);
    uint8_t finder[FINDER_INFO_SIZE] = {};
    memcpy(finder, "APPLWILD", 8);
    finder[8] = 0x20;
    uint8_t header[APPLEDOUBLE_HEADER];
    buildAppleDouble(finder, static_cast<uint32_t>(rsrc.size()), header);
    t.file("Disk/Wild Card", data);
    t.file("Disk/._Wild Card", std::string(reinterpret_cast<char*>(header), sizeof header) + rsrc);
    p = new ServedPartner(t.root);
    // Selecting "Disk" and then sending 09h makes it the current folder, so the tests can name
    // files in it without a path.
    p->pc.exchange(0x00, selectRecord("Disk"));
    p->pc.exchange(0x09);
  }
  // The destructor stops and joins the serving thread. It runs before the member t is destroyed,
  // so the tree is not removed while the partner still serves it.
  void TearDown() override { delete p; }
};

}  // namespace

TEST_F(Oracle, StreamsThePartnerSendsAreReadByMacsave) {
  Bytes stream;
  ASSERT_EQ(readStream(p->pc, "Wild Card", 7, &stream), 0);
  t.file("work/stream.bin", textOf(stream));
  // The tools write into the current folder, hence the change to "work" first.
  ASSERT_EQ(run("cd " + shellQuoted(t.path("work")) +
                " && macsave -f < stream.bin && macsave -i < stream.bin > info.txt 2>&1"),
            0);
  // Equal contents also prove the lengths, since padding left on either fork would make the
  // strings differ.
  EXPECT_EQ(t.read("work/Wild_Card.data"), data);
  EXPECT_EQ(t.read("work/Wild_Card.rsrc"), rsrc);
  // macsave writes a blank in a name as "_".
  EXPECT_EQ(t.read("work/info.txt"),
            "name=\"Wild_Card\", type=APPL, author=WILD, data=1001, rsrc=300\n");
}

TEST_F(Oracle, StreamsMacstreamBuildsAreStoredAsForks) {
  // Both forks: macsave's pieces of the partner's stream, put together again
  // by macstream, stored under a new name.
  Bytes stream;
  ASSERT_EQ(readStream(p->pc, "Wild Card", 7, &stream), 0);
  t.file("work/stream.bin", textOf(stream));
  ASSERT_EQ(run("cd " + shellQuoted(t.path("work")) +
                " && macsave -3 < stream.bin && macstream Wild_Card.info > again.bin"),
            0);
  // The stream still carries the old name in its header, but the file is stored under the name
  // selected here.
  ASSERT_EQ(writeStream(p->pc, "Copy", bytesOf(t.read("work/again.bin")), 5), 0);
  EXPECT_EQ(t.read("Disk/Copy"), data);
  const std::string side = t.read("Disk/._Copy");
  // The sidecar is an 82-byte header followed directly by the resource fork; type and creator
  // start at byte 50 of that header.
  ASSERT_EQ(side.size(), 82 + rsrc.size());
  EXPECT_EQ(side.substr(50, 8), "APPLWILD");
  EXPECT_EQ(side.substr(82), rsrc);
  // A plain text file made into MacBinary by macstream, type and creator
  // given on its command line.
  t.file("work/note.txt", "line one\rline two\r");
  ASSERT_EQ(run("cd " + shellQuoted(t.path("work")) +
                " && macstream -d -t TEXT -c ttxt note.txt > note.bin"),
            0);
  ASSERT_EQ(writeStream(p->pc, "Note", bytesOf(t.read("work/note.bin")), 5), 0);
  EXPECT_EQ(t.read("Disk/Note"), "line one\rline two\r");
  EXPECT_EQ(t.read("Disk/._Note").substr(50, 8), "TEXTttxt");
  // What the partner sends back is what macstream made, header aside.
  Bytes back;
  ASSERT_EQ(readStream(p->pc, "Note", 7, &back), 0);
  const std::string made = t.read("work/note.bin");
  // The whole lengths must agree, so both sides pad alike. The headers may differ in other fields,
  // so only type and creator, bytes 65-72, are compared.
  ASSERT_EQ(back.size(), made.size());
  EXPECT_EQ(textOf(Bytes(back.begin() + 128, back.end())), made.substr(128));
  EXPECT_EQ(textOf(Bytes(back.begin() + 65, back.begin() + 73)), "TEXTttxt");
}

// Doesn't use the fixture, so it runs without macutils too; only the macsave check further down
// depends on them.
TEST(Demo, SampleVolumesServeAsDescribed) {
  resetPartnerOptions();
  TempTree t;
  ASSERT_EQ(
      system(("cp -r '" + std::string(ZTMAC_SOURCE_DIR) + "/demo/mac/.' " + shellQuoted(t.root))
                 .c_str()),
      0);
  ServedPartner p(t.root);
  // Data byte 1 starts a listing of the current folder and 2 asks for the next item. An answer of
  // 19 bytes or fewer has no name and ends the loop. Folders and volumes are listed with a colon
  // at the end.
  auto list = [&p] {
    std::string s;
    for (Frame f = p.pc.exchange(0x00, Bytes{1}); f.data.size() > 19;
         f = p.pc.exchange(0x00, Bytes{2})) {
      s += recordName(f) + ",";
    }
    return s;
  };
  EXPECT_EQ(list(), "Archive:,Floppy:,Macintosh HD:,");
  p.pc.exchange(0x00, selectRecord("Macintosh HD:Projects:Budget 1988:"));
  ASSERT_EQ(p.pc.exchange(0x09).type, 0x12);
  EXPECT_EQ(list(), "Annual Report 1988,Figures:,");
  // A full path starts at the volume, so it works although the current folder is deep inside
  // another volume.
  p.pc.exchange(0x00, selectRecord("Archive:"));
  p.pc.exchange(0x09);
  EXPECT_EQ(list(), "Old Letters:,Q&A/Notes,");
  p.pc.exchange(0x00, selectRecord("Macintosh HD:Projects:Empty Folder:"));
  p.pc.exchange(0x09);
  EXPECT_EQ(list(), "");
  // The file with a resource fork goes as MacBinary that macsave reads.
  Bytes stream;
  ASSERT_EQ(readStream(p.pc, "Macintosh HD:Read Me First", 7, &stream), 0);
  t.folder("work");
  t.file("work/s.bin", textOf(stream));
  if (haveMacutils()) {
    ASSERT_EQ(run("cd " + shellQuoted(t.path("work")) + " && macsave -i < s.bin > info.txt 2>&1"),
              0);
    EXPECT_NE(t.read("work/info.txt").find("type=TEXT, author=ttxt"), std::string::npos)
        << t.read("work/info.txt");
  }
  // Makes sure a whole header arrived before its bytes are indexed; 87-90 hold the resource fork's
  // length.
  ASSERT_GE(stream.size(), 128u);
  EXPECT_GT((stream[87] << 24 | stream[88] << 16 | stream[89] << 8 | stream[90]), 256);
  // Text files end their lines with CR.
  Bytes text;
  ASSERT_EQ(readStream(p.pc, "Macintosh HD:Letters:Dear John", 3, &text), 0);
  EXPECT_EQ(text.back(), '\r');
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 0);
}
