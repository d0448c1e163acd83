/*
 * Checks the request functions against two kinds of partner: a PtyPeer that plays a fixed script
 * of bytes, for exact frames and odd answers, and a MacPartner process that serves a folder on
 * disk, for whole operations. The functions return 1 or 0 and leave the rest in globals such as
 * resultCode, macPath and answerFrame, so a test reads these before the next request replaces
 * them. Select comes first where an operation acts on an item: open and delete take no name of
 * their own. The partner's log of request codes shows what was sent, and the files under its root
 * show what was done.
 */
#include "link/requests.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>

#include "partner_link.h"
#include "pty_peer.h"

namespace {

// The name an entry or select answer carries.
std::string answerName() {
  // The name follows the header without a length or a NUL of its own, so its size is what the
  // answer has beyond ITEM_HEADER. An answer of the header alone gives an empty name.
  int n = answerLength();
  return n > ITEM_HEADER
             ? std::string(reinterpret_cast<const char*>(answerFrame.data) + ITEM_HEADER,
                           n - ITEM_HEADER)
             : std::string();
}

// A volume "Disk" with two files and two folders, and an empty volume.
class Requests : public ::testing::Test {
 protected:
  // The tree must be on the disk before the partner starts and the partner must run before COM1 is
  // opened. A failed start ends SetUp, and the test body is then not run.
  void SetUp() override {
    partner.file("Disk/Letter", std::string(100, 'L'));
    partner.file("Disk/Zed", "zed");
    partner.file("Disk/Notes/Inner", "inner");
    partner.folder("Disk/Art");
    partner.folder("Spare");
    // SetUp runs after construction, so this virtual call reaches the override of a derived
    // fixture.
    ASSERT_TRUE(partner.start(extraOptions()));
    headlessBegin();
    openCom1();
    settings.creatorIndex = 0;
    settings.convertIntlChars = 0;
    // No request has succeeded or failed yet: -1 lets a test tell a written 0 from an untouched
    // code.
    resultCode = -1;
  }
  // The settings are global to the test program; tests without this fixture would otherwise
  // inherit the creator.
  void TearDown() override { settings.creatorIndex = 0; }
  virtual std::vector<std::string> extraOptions() { return {}; }
  void enterDisk() { ASSERT_EQ(changeMacFolder("Disk:"), 1) << resultCode; }

  MacPartner partner;
};

// The first two data bytes are the free space, high byte first: 0x0041 is 65 kilobytes, and 65 *
// 1024 = 66560. The path ends at the 00h, so the "xy" behind it must not appear.
TEST(CurrentFolderAnswer, FreeSpaceInKilobytesAndThePathUpToANul) {
  PtyPeer peer;
  peer.openLink();
  Bytes answer = frameBytes(0x08, {0x00, 0x41, 'V', 'o', 'l', ':', 'A', ':', 0x00, 'x', 'y'});
  // One exchange as the peer plays it: a single byte is acknowledged, then the request frame of 4
  // bytes (3, no data, 1) is acknowledged together with the ready signal; after one more byte the
  // answer goes out and a last byte is taken.
  peer.run(
      {take(1), send({ACK}), take(4), send({ACK, READY_TO_SEND}), take(1), send(answer), take(1)});
  ASSERT_EQ(queryCurrentFolder(), 1);
  peer.finish();
  EXPECT_EQ(macFreeBytes, 66560u);
  EXPECT_STREQ(macPath, "Vol:A:");
  EXPECT_EQ(macPathCut, 0);
}

TEST(CurrentFolderAnswer, APathLongerThanMacPathKeepsItsEndAndSaysSo) {
  std::string ten;
  // Ten levels of 31 letters and a colon make 320 characters, well past the buffer.
  for (char c = 'a'; c < 'a' + 10; ++c) ten += std::string(31, c) + ":";
  // This path has PATH_BYTES - 1 characters and just leaves room for the NUL; with the "x" added
  // it is the shortest one that loses its first character.
  const std::string exact = std::string(PATH_BYTES - 2, 'e') + ":";
  for (const std::string& path : {ten, exact, exact + "x"}) {
    PtyPeer peer;
    peer.openLink();
    Bytes data = {0x01, 0x00};
    data.insert(data.end(), path.begin(), path.end());
    peer.run({take(1), send({ACK}), take(4), send({ACK, READY_TO_SEND}), take(1),
              send(frameBytes(0x08, data)), take(1)});
    ASSERT_EQ(queryCurrentFolder(), 1);
    peer.finish();
    EXPECT_EQ(macFreeBytes, 256u * 1024);
    const size_t kept = PATH_BYTES - 1;
    // The end is kept because it names the folder one is in; the front is what goes.
    EXPECT_EQ(std::string(macPath), path.size() > kept ? path.substr(path.size() - kept) : path);
    EXPECT_EQ(macPathCut, path.size() > kept) << path.size();
  }
}

TEST(CurrentFolderAnswer, AStatusAnswerIsABlockTransferError) {
  PtyPeer peer;
  peer.openLink();
  // A leftover path makes the empty macPath below prove that the failed query cleared it.
  macPath[0] = 'X';
  peer.run({take(1), send({ACK}), take(4), send({ACK, READY_TO_SEND}), take(1),
            send(frameBytes(0x12, {0x01})), take(1)});
  EXPECT_EQ(queryCurrentFolder(), 0);
  peer.finish();
  EXPECT_EQ(resultCode, ERR_BLOCK_TRANSFER);
  EXPECT_STREQ(macPath, "");
  EXPECT_EQ(macFreeBytes, 0u);
}

TEST(SelectRequest, CarriesTheFileTypeAndCreatorOfTheSettings) {
  struct Case {
    uint16_t index;
    const char* typeAndCreator;
  };
  // Index 0 stands for eight zero bytes. The comparison below gives the length 8 itself, since a
  // string built from the pointer alone would end at the first NUL.
  const Case cases[] = {{0, "\0\0\0\0\0\0\0\0"}, {1, "TEXTMACA"}, {3, "WPPCSSIW"}, {5, "PUBFALD2"}};
  for (const Case& c : cases) {
    PtyPeer peer;
    peer.openLink();
    settings.creatorIndex = c.index;
    // 3 bytes before the data, the header, the four letters of "Memo" and 1 byte after it.
    const int requestBytes = 3 + ITEM_HEADER + 4 + 1;
    peer.run({take(1), send({ACK}), take(requestBytes), send({ACK, READY_TO_SEND}), take(1),
              send(frameBytes(0x00, Bytes(ITEM_HEADER, 0))), take(1)});
    EXPECT_EQ(selectMacName("Memo", 0x5123, 0x8004), 1);
    Bytes sent = peer.finish();
    // Put back before the first fatal assertion, which would leave the test with the setting still
    // changed.
    settings.creatorIndex = 0;
    ASSERT_EQ(sent.size(), 1u + requestBytes + 2);
    // Cuts away the single byte and the 3 frame bytes in front, and behind the data the frame's
    // last byte and the two single bytes sent around the answer.
    Bytes data(sent.begin() + 4, sent.end() - 3);
    EXPECT_EQ(std::string(data.begin() + 6, data.begin() + 14), std::string(c.typeAndCreator, 8))
        << c.index;
    // The header as it is sent: bytes 0 to 5 zero, 6 to 13 type and creator, 14 and 15 the date,
    // 16 and 17 the time, both high byte first, and 18 zero. The name starts at 19, without a NUL.
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 6), Bytes(6, 0));
    EXPECT_EQ(Bytes(data.begin() + 14, data.begin() + 19), (Bytes{0x51, 0x23, 0x80, 0x04, 0x00}));
    EXPECT_EQ(std::string(data.begin() + 19, data.end()), "Memo");
    // The peer answered with a bare header, and an answer without a name means that the item is
    // not there.
    EXPECT_EQ(macNameExists(), 0);
  }
}

TEST_F(Requests, CurrentFolderFromVolumeLevelIntoAVolume) {
  ASSERT_EQ(queryCurrentFolder(), 1);
  EXPECT_STREQ(macPath, "");
  enterDisk();
  EXPECT_STREQ(macPath, "Disk:");
  // The answer counts whole kilobytes in 16 bits, so a larger disk can show no more than 65535 of
  // them.
  EXPECT_EQ(macFreeBytes % 1024, 0u);
  EXPECT_GT(macFreeBytes, 0u);
  EXPECT_LE(macFreeBytes, 65535u * 1024);
}

TEST_F(Requests, ListingEndsOnANamelessAnswer) {
  enterDisk();
  // Taken after entering the folder, so that the log holds the requests of the listing alone.
  size_t mark = partner.mark();
  std::set<std::string> names;
  ASSERT_EQ(firstMacEntry(), 1);
  // firstMacEntry has already left an entry in answerFrame, so the body runs before nextMacEntry
  // replaces it.
  do {
    names.insert(answerName());
    if (answerName() == "Letter") {
      EXPECT_EQ(answerItemSize(), 100u);
      EXPECT_NE(answerItemDate(), 0);
    }
  } while (nextMacEntry());
  // Both the end of a list and a failure return 0; resultCode 0 tells that this was the end.
  EXPECT_EQ(resultCode, 0);
  EXPECT_EQ(answerLength(), ITEM_HEADER);
  // Folders carry a colon behind the name and files do not.
  EXPECT_EQ(names, (std::set<std::string>{"Art:", "Letter", "Notes:", "Zed"}));
  std::vector<std::string> codes = partner.codesSince(mark);
  EXPECT_EQ(codes.front(), "08");
  EXPECT_EQ(partner.requests().back(), "00 2 none");
}

TEST_F(Requests, VolumeLevelListsTheVolumes) {
  std::set<std::string> names;
  ASSERT_EQ(firstMacEntry(), 1);
  do names.insert(answerName());
  while (nextMacEntry());
  EXPECT_EQ(names, (std::set<std::string>{"Disk:", "Spare:"}));
}

// A caller must be ready for 0 from the very first call; resultCode 0 keeps an empty folder apart
// from a failed request.
TEST_F(Requests, AnEmptyFolderHasNoFirstEntry) {
  ASSERT_EQ(changeMacFolder("Spare:"), 1);
  EXPECT_EQ(firstMacEntry(), 0);
  EXPECT_EQ(resultCode, 0);
}

TEST_F(Requests, TheTreeWalkSeesOnlyFolders) {
  enterDisk();
  char name[MAC_NAME_BYTES];
  std::set<std::string> folders;
  // Here the name is copied to the caller's buffer without its colon, and files are passed over.
  // At the end the buffer is left empty.
  for (int more = firstMacFolder(name); more; more = nextMacFolder(name)) folders.insert(name);
  EXPECT_EQ(resultCode, 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(folders, (std::set<std::string>{"Art", "Notes"}));
}

TEST_F(Requests, ChangingFolderSendsOnlyWhatItNeeds) {
  enterDisk();
  struct Case {
    const char* path;
    int result;
    int16_t code;
    std::vector<std::string> sent;
    const char* pathAfter;
  };
  // The order matters, as each case starts where the one before ended: "Notes" goes down, "::"
  // comes back up and ":" leaves the volume last. The 08h asks for the current folder, 00h selects
  // and 09h enters. "Nowhere" stops after the select because nothing was found, while "Letter" is
  // found and only the 09h fails, as it is a file.
  const Case cases[] = {
      {"", 1, 0, {"08"}, "Disk:"},
      {"Notes", 1, 0, {"08", "00", "09", "08"}, "Disk:Notes:"},
      {"::", 1, 0, {"08", "00", "09", "08"}, "Disk:"},
      {"Nowhere", 0, ERR_NO_DIRECTORY, {"08", "00"}, "Disk:"},
      {"Letter", 0, ERR_NO_DIRECTORY, {"08", "00", "09"}, "Disk:"},
      {":", 1, 0, {"08", "0A"}, ""},
  };
  for (const Case& c : cases) {
    size_t mark = partner.mark();
    resultCode = -1;
    EXPECT_EQ(changeMacFolder(c.path), c.result) << c.path;
    EXPECT_EQ(resultCode, c.code) << c.path;
    // Read before the query below, which would add an 08h of its own to the log.
    EXPECT_EQ(partner.codesSince(mark), c.sent) << c.path;
    ASSERT_EQ(queryCurrentFolder(), 1);
    EXPECT_STREQ(macPath, c.pathAfter) << c.path;
  }
}

TEST_F(Requests, SelectCarriesTheCreatorOfTheSettingsAndTheDate) {
  enterDisk();
  // DOS packing: the year since 1980 from bit 9, the month from bit 5, then the day: 40, 6 and 15
  // give 0x50CF. The time has the hour from bit 11, the minutes from bit 5 and the seconds halved,
  // so that 4 means 8 seconds.
  const uint16_t date = (2020 - 1980) << 9 | 6 << 5 | 15;  // 15 June 2020
  const uint16_t time = 10 << 11 | 30 << 5 | 4;            // 10:30:08
  struct Case {
    uint16_t index;
    const char* name;
    bool typed;
  };
  for (Case c : {Case{1, "Written", true}, Case{0, "Plain", false}}) {
    settings.creatorIndex = c.index;
    ASSERT_EQ(selectMacName(c.name, date, time), 1);
    EXPECT_EQ(macNameExists(), 0);
    ASSERT_EQ(openMacFile(MAC_OPEN_WRITE), 1);
    ASSERT_EQ(closeMacFile(), 1);
    // Type and creator do not fit in a plain file, so the partner keeps them in a "._" file beside
    // it. With index 0 no such text may be found there.
    std::string sidecar = partner.contents(std::string("Disk/._") + c.name);
    EXPECT_EQ(sidecar.find("TEXTMACA") != std::string::npos, c.typed) << c.name;
    struct stat st;
    ASSERT_EQ(stat((partner.root + "/Disk/" + c.name).c_str(), &st), 0);
    tm local;
    localtime_r(&st.st_mtime, &local);
    // tm_year counts from 1900, so 120 is 2020.
    EXPECT_EQ(local.tm_year, 120);
    EXPECT_EQ(local.tm_hour, 10);
    EXPECT_EQ(local.tm_min, 30);
    // Selecting again with zero date and time now finds the file, and the answer brings back the
    // very values packed above.
    ASSERT_EQ(selectMacName(c.name, 0, 0), 1);
    EXPECT_EQ(macNameExists(), 1);
    EXPECT_EQ(answerItemDate(), date);
    EXPECT_EQ(answerItemTime(), time);
  }
}

TEST_F(Requests, ReadingAFileAsTextOrAsAMacBinaryStream) {
  enterDisk();
  ASSERT_EQ(selectMacName("Letter", 0, 0), 1);
  ASSERT_EQ(openMacFile(MAC_OPEN_READ), 1);
  ASSERT_EQ(readMacBlock(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answerFrame.data), answerLength()),
            std::string(100, 'L'));
  ASSERT_EQ(closeMacFile(), 1);

  ASSERT_EQ(selectMacName("Letter", 0, 0), 1);
  // The file is selected anew for the second open; the added flag changes what the same file
  // delivers.
  ASSERT_EQ(openMacFile(MAC_OPEN_READ | MAC_OPEN_MACBINARY), 1);
  EXPECT_EQ(partner.requests().back().substr(0, 7), "01 7 ok");
  ASSERT_EQ(readMacBlock(), 1);
  // A MacBinary stream starts with a header of 128 bytes: a zero byte, the length of the name (6
  // for "Letter") and the name itself from offset 2.
  ASSERT_GE(answerLength(), 128);
  EXPECT_EQ(answerFrame.data[0], 0);
  EXPECT_EQ(answerFrame.data[1], 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answerFrame.data) + 2, 6), "Letter");
  EXPECT_EQ(closeMacFile(), 1);
}

TEST_F(Requests, WritingTextWithInternationalCharacters) {
  enterDisk();
  ASSERT_EQ(selectMacName("Intl", 0, 0), 1);
  ASSERT_EQ(openMacFile(MAC_OPEN_WRITE | MAC_OPEN_INTL), 1);
  EXPECT_EQ(partner.requests().back().substr(0, 7), "01 9 ok");
  // The block is filled by hand with PC bytes, so the conversion seen in the file is the one asked
  // for by the open flag, on the partner's side.
  setRequest(REQUEST_WRITE_BLOCK, 3);
  requestFrame.data[0] = 0x82;  // e acute in code page 437
  requestFrame.data[1] = 'A';
  requestFrame.data[2] = 0x84;  // a diaeresis
  ASSERT_EQ(exchange(), 1);
  EXPECT_EQ(answerFrame.data[0], 0);
  ASSERT_EQ(closeMacFile(), 1);
  // The literal is split because a hex escape takes every hex digit that follows: "\x8EA" would be
  // one character.
  EXPECT_EQ(partner.contents("Disk/Intl"),
            "\x8E"
            "A\x8A");  // Macintosh Roman
}

TEST_F(Requests, MakingAFolder) {
  enterDisk();
  ASSERT_EQ(makeMacFolder("Fresh"), 1);
  EXPECT_TRUE(fs::is_directory(partner.root + "/Disk/Fresh"));
  resultCode = -1;
  EXPECT_EQ(makeMacFolder("Notes"), 0);
  EXPECT_EQ(resultCode, ERR_DIRECTORY_EXISTS);
  EXPECT_EQ(partner.requests().back().substr(0, 2), "00");  // no 0Bh sent
}

TEST_F(Requests, RenamingAndItsFailures) {
  enterDisk();
  ASSERT_EQ(renameMacItem("Letter", "Memo"), 1);
  EXPECT_TRUE(fs::exists(partner.root + "/Disk/Memo"));
  EXPECT_FALSE(fs::exists(partner.root + "/Disk/Letter"));
  // The first pair has no source, the second a target that exists. Both give the same code.
  for (auto names : {std::pair{"Missing", "Other"}, std::pair{"Memo", "Zed"}}) {
    resultCode = -1;
    EXPECT_EQ(renameMacItem(names.first, names.second), 0) << names.first;
    EXPECT_EQ(resultCode, ERR_RENAME) << names.first;
  }
  // The refused rename must not have replaced the file that had the name.
  EXPECT_EQ(partner.contents("Disk/Zed"), "zed");
}

TEST_F(Requests, DeletingAndItsFailures) {
  enterDisk();
  // deleteMacItem removes whatever was selected last, so each delete needs its own successful
  // select.
  ASSERT_EQ(selectMacName("Zed", 0, 0), 1);
  ASSERT_EQ(deleteMacItem(), 1);
  EXPECT_FALSE(fs::exists(partner.root + "/Disk/Zed"));
  for (const char* name : {"Notes", "Missing"}) {  // not empty; not there
    // The select succeeds for a missing name too; only the delete that follows reports the
    // failure.
    ASSERT_EQ(selectMacName(name, 0, 0), 1);
    resultCode = -1;
    EXPECT_EQ(deleteMacItem(), 0) << name;
    EXPECT_EQ(resultCode, ERR_READ_ONLY) << name;
  }
  EXPECT_TRUE(fs::exists(partner.root + "/Disk/Notes/Inner"));
  // A path too long for the frame is never sent cut (the cut path could
  // name an item that exists, which the delete would then remove).
  std::string longPath = "Disk:" + std::string(ITEM_NAME_MAX - 5, 'N') + "Notes:";
  // The path has 5 + (ITEM_NAME_MAX - 5) + 6 characters, 6 more than fit.
  size_t mark = partner.mark();
  resultCode = -1;
  EXPECT_EQ(selectMacName(longPath.c_str(), 0, 0), 0);
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  EXPECT_EQ(changeMacFolder(longPath.c_str()), 0);
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  // The one 08h comes from changeMacFolder, which asks for the current folder first; selectMacName
  // refuses before sending anything.
  EXPECT_EQ(partner.codesSince(mark), (std::vector<std::string>{"08"}));
}

// Entering a folder by its name, one level at a time as zt walks a tree:
// a folder whose path would pass the 255 characters of macPath is refused
// as too long before anything but the 08h is sent, not called missing.
TEST_F(Requests, EnteringAFolderWhosePathWouldNotFitIsRefusedAsTooLong) {
  const std::string level(31, 'N');
  std::string deep = "Disk";
  for (int i = 0; i < 7; ++i) deep += "/" + level;
  // "Disk:" and seven levels are 229 characters: 25 more and the colon
  // make 255, 26 more do not fit.
  partner.folder(deep + "/" + std::string(25, 'F'));
  // Both folders exist on the disk, so the refusal of the longer one can come from its length
  // alone: 229 + 26 + 1 = 256.
  partner.folder(deep + "/" + std::string(26, 'T'));
  enterDisk();
  for (int i = 0; i < 7; ++i)
    ASSERT_EQ(changeMacFolder(level.c_str()), 1) << i << " " << resultCode;
  ASSERT_EQ(std::strlen(macPath), 229u);
  size_t mark = partner.mark();
  resultCode = -1;
  EXPECT_EQ(changeMacFolder(std::string(26, 'T').c_str()), 0);
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  EXPECT_EQ(partner.codesSince(mark), (std::vector<std::string>{"08"}));
  EXPECT_EQ(std::strlen(macPath), 229u);
  ASSERT_EQ(changeMacFolder(std::string(25, 'F').c_str()), 1) << resultCode;
  EXPECT_EQ(std::strlen(macPath), 255u);
  // From a path at its limit every further name is refused; the parent
  // is still reached.
  resultCode = -1;
  EXPECT_EQ(changeMacFolder("X"), 0);
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  ASSERT_EQ(changeMacFolder("::"), 1) << resultCode;
  EXPECT_EQ(std::strlen(macPath), 229u);
}

TEST_F(Requests, ClosingWithNoOpenFileIsRefused) {
  enterDisk();
  EXPECT_EQ(closeMacFile(), 0);
  EXPECT_EQ(resultCode, ERR_FILE_CLOSE);
}

TEST_F(Requests, APartnerGoneFailsEveryRequestWithACommunicationError) {
  enterDisk();
  partner.stop();
  EXPECT_EQ(queryCurrentFolder(), 0);
  EXPECT_EQ(resultCode, ERR_COMMUNICATION);
  // The change fails at its opening query, so a dead line is not reported as a missing folder.
  EXPECT_EQ(changeMacFolder("Notes"), 0);
  EXPECT_EQ(resultCode, ERR_COMMUNICATION);
}

// The same tree, served by a partner told to refuse writes; SetUp still fills it, as it makes the
// files before the start.
class LockedVolumes : public Requests {
  std::vector<std::string> extraOptions() override { return {"--refuse-writes"}; }
};

TEST_F(LockedVolumes, RefusedChangesLeaveTheirCodes) {
  enterDisk();
  EXPECT_EQ(makeMacFolder("Fresh"), 0);
  // A refused folder returns 0 with resultCode 0, so a caller has to look at the return value as
  // well as the code.
  EXPECT_EQ(resultCode, 0);
  EXPECT_FALSE(fs::exists(partner.root + "/Disk/Fresh"));
  EXPECT_EQ(renameMacItem("Letter", "Memo"), 0);
  EXPECT_EQ(resultCode, ERR_RENAME);
  ASSERT_EQ(selectMacName("Zed", 0, 0), 1);
  EXPECT_EQ(deleteMacItem(), 0);
  EXPECT_EQ(resultCode, ERR_READ_ONLY);
  // Selecting a new name changes nothing on the volume and is accepted; the refusal comes when the
  // open would create the file.
  ASSERT_EQ(selectMacName("New", 0, 0), 1);
  EXPECT_EQ(openMacFile(MAC_OPEN_WRITE), 0);
  EXPECT_EQ(resultCode, ERR_FILE_CREATE);
  EXPECT_TRUE(fs::exists(partner.root + "/Disk/Zed"));
}

}  // namespace

namespace {

// A select the partner refuses (a status answer): the rename stops there,
// so that it never renames the item of an earlier select.
TEST(RenameAfterAFailedSelect, SendsNoRename) {
  PtyPeer peer;
  peer.openLink();
  // The select of "Old" is a frame of 4 bytes around the header and three letters.
  peer.run({take(1), send({ACK}), take(4 + ITEM_HEADER + 3), send({ACK, READY_TO_SEND}), take(1),
            send(frameBytes(STATUS_ANSWER, {0x2B})), take(1)});
  resultCode = -1;
  EXPECT_EQ(renameMacItem("Old", "New"), 0);
  // The code is that of the failed select, not ERR_RENAME, which belongs to a rename that was
  // tried.
  EXPECT_EQ(resultCode, ERR_BLOCK_TRANSFER);
  peer.finish();
  EXPECT_FALSE(peer.shortRead);
  pollfd p = {peer.master, POLLIN, 0};
  // The script is finished by now, so any byte arriving within 300 ms would be the start of
  // another request. poll returns 0 when the line stays silent.
  EXPECT_EQ(poll(&p, 1, 300), 0) << "a request followed the failed select";
}

}  // namespace
