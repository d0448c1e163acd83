// zt in the forms shell users expect: names in UTF-8 on the host, wild
// cards, new names, standard input and output, cat and mv, -n, type and
// creator, fuller listings, MacBinary names, folder dates, the settings
// file and the requests a file costs. The real zt against the real
// macpartner, judged by exit status, output, the files on both sides and
// the partner's request log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <regex>

#include "partner/macbinary.h"
#include "partner/names.h"
#include "zt/ztmacroman.h"
#include "zt/ztstamps.h"
#include "zt_support.h"

namespace {

// A MacBinary stream of a file named name (Macintosh Roman) with the forks.
std::string macBinaryStream(const std::string& name, const char* typeCreator,
                            const std::string& data, const std::string& rsrc) {
  MacFileInfo info;
  std::memset(&info, 0, sizeof info);
  std::memcpy(info.name, name.data(), name.size());
  info.nameLength = static_cast<int>(name.size());
  std::memcpy(info.finderInfo, typeCreator, 8);
  info.dataLength = static_cast<uint32_t>(data.size());
  info.resourceLength = static_cast<uint32_t>(rsrc.size());
  uint8_t header[MACBINARY_HEADER];
  encodeMacBinaryHeader(&info, header);
  auto padded = [](std::string s) { return s + std::string((128 - s.size() % 128) % 128, '\0'); };
  return std::string(reinterpret_cast<char*>(header), MACBINARY_HEADER) + padded(data) +
         padded(rsrc);
}

fs::file_time_type yearsAgo(int years) {
  return fs::file_time_type::clock::now() - std::chrono::hours(24 * 366 * years);
}

std::chrono::seconds apart(fs::file_time_type a, fs::file_time_type b) {
  return std::chrono::duration_cast<std::chrono::seconds>(a > b ? a - b : b - a);
}

// Every byte of Macintosh Roman: zt's table is the partner's, byte for
// byte, and each byte comes back from its UTF-8 spelling.
TEST(ZtMacRoman, EveryByteAgreesWithThePartnerAndComesBack) {
  for (int i = 0; i < 128; ++i) EXPECT_EQ(ztMacRomanUnicode[i], macRomanUnicode[i]) << i + 128;
  for (int b = 1; b < 256; ++b) {
    char mac[2] = {static_cast<char>(b), 0};
    std::string utf8 = macRomanToUtf8(mac);
    uint8_t one = static_cast<uint8_t>(b);
    char partnerSpelling[8] = "";
    macNameToUtf8(&one, 1, partnerSpelling, sizeof partnerSpelling);
    if (b >= 0x20 && b != 0x7F && b != '/') {
      EXPECT_EQ(utf8, partnerSpelling) << b;
    }
    char back[4];
    ASSERT_TRUE(utf8ToMacRoman(utf8.c_str(), back, sizeof back)) << b;
    EXPECT_EQ(static_cast<uint8_t>(back[0]), b);
  }
  // Decomposed accents (as macOS writes names) are the accented letters;
  // a mark Macintosh Roman has no letter for is refused.
  struct Decomposed {
    const char* utf8;
    const char* mac;
  } decomposed[] = {
      {"cafe\xCC\x81", "caf\x8E"},
      {"U\xCC\x88"
       "ber",
       "\x86"
       "ber"},
      {"nin\xCC\x83o\xCC\x88", "ni\x96\x9A"},
      {"A\xCC\x8A", "\x81"},
  };
  for (const Decomposed& d : decomposed) {
    char got[16];
    ASSERT_TRUE(utf8ToMacRoman(d.utf8, got, sizeof got)) << d.utf8;
    EXPECT_STREQ(got, d.mac) << d.utf8;
  }
  char out[8];
  const char* refused[] = {"\xC4\x81",     "\xE6\xBC\xA2", "\xC3",    "\xC0\xAF",
                           "\xED\xA0\x80", "x\xCC\x81",    "\xCC\x81"};
  for (const char* text : refused) EXPECT_FALSE(utf8ToMacRoman(text, out, sizeof out)) << text;
}

// Names with accents and symbols travel both ways as the user reads them;
// the 31-character rule counts Macintosh characters; a character that
// Macintosh Roman lacks is refused with its name, before anything is sent.
TEST_F(Zt, NamesAreUtf8OnTheHostAndMacintoshRomanOnTheLine) {
  partner.file("Disk/résumé", "cv\r");
  partner.file("Disk/Ünïcödé ✓ 1€", "x");  // ✓ has no Macintosh Roman form: not served
  partner.file("Disk/π≈3", "pi");
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"ls", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "résumé\nπ≈3\n");
  r = zt({"get", "Disk:résumé", "Disk:π≈3", host});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tree(host), (std::vector<std::string>{"résumé", "π≈3"}));
  EXPECT_EQ(hostFile("résumé"), "cv\r");

  std::string thirtyOne;
  for (int i = 0; i < 31; ++i) thirtyOne += "é";
  hostWrite("café.txt", "coffee");
  hostWrite(thirtyOne, "long");
  hostWrite(thirtyOne + "e", "too long");
  hostWrite("Ā.txt", "macron");
  size_t mark = partner.mark();
  r = zt({"put", host + "/café.txt", host + "/" + thirtyOne, "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/café.txt"), "coffee");
  EXPECT_EQ(partner.contents("Disk/" + thirtyOne), "long");
  mark = partner.mark();
  r = zt({"put", host + "/" + thirtyOne + "e", host + "/Ā.txt", "Disk"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(thirtyOne + "e: name longer than 31 characters"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Ā.txt: a character of the name has no Macintosh Roman form"),
            std::string::npos)
      << r.err;
  for (const std::string& code : partner.codesSince(mark)) EXPECT_NE(code, "01");
  r = zt({"ls", "Disk:Āb"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Disk:Āb"), std::string::npos) << r.err;

  // Through backup and restore.
  fs::remove_all(host);
  r = zt({"backup", "Disk", host + "/backup"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(host + "/backup/café.txt.bin")) << "backup makes its HOSTDIR";
  partner.folder("Copy");
  r = zt({"restore", host + "/backup", "Copy"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Copy/résumé"), "cv\r");
  EXPECT_EQ(partner.contents("Copy/" + thirtyOne), "long");
}

// Wild cards in the last part follow the Wildcopy rules of the Macintosh
// pane: ? any one character, everything from the first * on any, case
// counts, and a name that begins the pattern matches too; a name without
// a wild card is that name alone.
TEST_F(Zt, WildCardsTakeWhatTheWildcopyRulesTake) {
  for (const char* name : {"Report", "Rep", "report", "Memo", "Rap"})
    partner.file(std::string("Disk/Letters/") + name, name);
  partner.folder("Disk/Letters/Replies");
  ASSERT_TRUE(partner.start());
  struct Case {
    const char* pattern;
    std::vector<std::string> got;
  } cases[] = {
      {"Rep*", {"Rep", "Report"}},
      {"R?p", {"Rap", "Rep"}},
      {"Report?", {"Rep", "Report"}},
      {"*", {"Memo", "Rap", "Rep", "Report", "report"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(host);
    fs::create_directory(host);
    ZtRun r = zt({"get", std::string("Disk:Letters:") + c.pattern, host});
    std::vector<std::string> got = tree(host);
    EXPECT_EQ(got, c.got) << c.pattern << r.err;
  }
  ZtRun r = zt({"ls", "Disk:Letters:M*"});
  EXPECT_EQ(r.out, "Memo\n");
  r = zt({"get", "Disk:Letters:X*", host});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No such file"), std::string::npos) << r.err;
  r = zt({"rm", "Disk:Letters:R?p"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(partner.root + "/Disk/Letters/Rap"));
  EXPECT_FALSE(fs::exists(partner.root + "/Disk/Letters/Rep"));
  EXPECT_TRUE(fs::exists(partner.root + "/Disk/Letters/Report"));

  // A new host name takes one file: a pattern that finds several writes
  // none of them (not each over the one before), and a folder it finds
  // goes neither to the new name nor to standard output.
  fs::remove_all(host);
  fs::create_directory(host);
  r = zt({"get", "Disk:Letters:*", host + "/one"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("a new name takes one file"), std::string::npos) << r.err;
  EXPECT_EQ(tree(host), std::vector<std::string>{});
  r = zt({"get", "Disk:Letters:M*", host + "/one"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hostFile("one"), "Memo");
  // Standard output from within host, where a folder must not land either.
  envPrefix = "cd " + ::quoted(host) + " && " + envPrefix;
  for (const std::string& to : {host + "/two", std::string("-")}) {
    r = zt({"get", "-r", "Disk:Letters:Repl*", to});
    EXPECT_EQ(r.status, 1) << to << r.err;
    EXPECT_NE(r.err.find("is a folder"), std::string::npos) << to << r.err;
    EXPECT_EQ(tree(host), std::vector<std::string>{"one"}) << to;
  }
}

// One file to a new name each way, standard output and input, cat, mv, -n,
// and the usage errors of the new forms.
TEST_F(Zt, OperandFormsOfTheShell) {
  partner.file("Disk/Docs/f.txt", "data\r");
  partner.file("Disk/Docs/old", "old");
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"get", "Disk:Docs:f.txt", host + "/renamed.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tree(host), std::vector<std::string>{"renamed.txt"});
  EXPECT_EQ(hostFile("renamed.txt"), "data\r");
  r = zt({"get", "Disk:Docs:f.txt", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "data\r");
  r = zt({"cat", "--crlf", "Disk:Docs:f.txt"});
  EXPECT_EQ(r.out, "data\r\n");
  EXPECT_EQ(tree(host), std::vector<std::string>{"renamed.txt"}) << "nothing left behind";

  hostWrite("a.txt", "from host");
  r = zt({"put", host + "/a.txt", "Disk:Docs:New Name"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/Docs/New Name"), "from host");
  r = zt({"put", host + "/a.txt", "Disk:Docs:old"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/Docs/old"), "from host");
  hostWrite("input", "piped in");
  r = ztWith({"put", "-", "Disk:Docs:from stdin"}, host + "/input");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/Docs/from stdin"), "piped in");
  r = ztWith({"put", "-", "Disk:Docs"}, host + "/input");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("needs a file name"), std::string::npos) << r.err;
  r = zt({"put", host + "/a.txt", host + "/input", "Disk:Docs:Missing"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no such folder"), std::string::npos) << r.err;

  // -n keeps what is there, either way.
  hostWrite("f.txt", "mine");
  r = zt({"get", "-n", "Disk:Docs:f.txt", host});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hostFile("f.txt"), "mine");
  r = zt({"put", "-n", host + "/f.txt", "Disk:Docs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/Docs/f.txt"), "data\r");
  EXPECT_NE(r.err.find("exists, not replaced"), std::string::npos) << r.err;
  // -i without a terminal to ask on answers no.
  r = zt({"get", "-i", "Disk:Docs:f.txt", host});
  EXPECT_EQ(hostFile("f.txt"), "mine");

  r = zt({"mv", "Disk:Docs:New Name", "Newer"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/Docs/Newer"), "from host");
  r = zt({"mv", "Disk:Docs:Newer", "Disk:Other"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("renames within the folder only"), std::string::npos) << r.err;
  r = zt({"mv", "Disk:Docs:Newer", "old"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("exists already"), std::string::npos) << r.err;
  EXPECT_EQ(partner.contents("Disk/Docs/old"), "from host");

  struct Usage {
    std::vector<std::string> args;
  } usage[] = {
      {{"get", "--text", "--macbinary", "Disk:Docs:f.txt", host}},
      {{"put", "--type", "TOOLONG", host + "/a.txt", "Disk"}},
      {{"ls", "--type", "TEXT", "Disk"}},
      {{"ls", "-n", "Disk"}},
      {{"mv", "Disk:Docs:old"}},
  };
  for (const Usage& u : usage) EXPECT_EQ(zt(u.args).status, 2) << u.args[1];
}

// --type and --creator on put; ls -l shows kind, type, creator, both forks,
// date and time; --json one object a line with the same.
TEST_F(Zt, ListingsShowTypeCreatorForksAndDates) {
  partner.folder("Disk/Sub");
  ASSERT_TRUE(partner.start());
  hostWrite("doc", "twelve bytes");
  hostWrite("app.bin", macBinaryStream("App \"quoted\"", "APPLWILD", "dd", std::string(300, 'r')));
  ZtRun r = zt({"put", "--type", "WDBN", "--creator", "MSWD", host + "/doc", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = zt({"put", host + "/app.bin", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  fs::last_write_time(partner.root + "/Disk/doc", yearsAgo(0));
  r = zt({"ls", "-l", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::regex line(
      R"(^(file|folder) +(\S{4}|-) +(\S{4}|-) +(\d+) +(\d+)  (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d|-) +(.+)$)");
  std::istringstream lines(r.out);
  std::map<std::string, std::smatch> byName;
  std::vector<std::string> kept;
  for (std::string l; std::getline(lines, l);) kept.push_back(l);
  ASSERT_EQ(kept.size(), 3u) << r.out;
  for (const std::string& l : kept) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    byName[m[7]] = m;
  }
  ASSERT_TRUE(byName.count("doc")) << r.out;
  EXPECT_EQ(byName["doc"][2], "WDBN");
  EXPECT_EQ(byName["doc"][3], "MSWD");
  EXPECT_EQ(byName["doc"][4], "12");
  EXPECT_EQ(byName["doc"][5], "0");
  ASSERT_TRUE(byName.count("App \"quoted\"")) << "the header's name, not app" << r.out;
  EXPECT_EQ(byName["App \"quoted\""][2], "APPL");
  EXPECT_EQ(byName["App \"quoted\""][5], "300");
  ASSERT_TRUE(byName.count("Sub:")) << r.out;
  EXPECT_EQ(byName["Sub:"][1], "folder");

  r = zt({"ls", "--json", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::regex object(
      R"re(^\{"name":"((?:[^"\\]|\\.)*)","kind":"(file|folder)","type":("\S{4}"|null),)re"
      R"re("creator":("\S{4}"|null),"data":(\d+),"rsrc":(\d+),)re"
      R"re("modified":("\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d"|null)\}$)re");
  std::istringstream objects(r.out);
  int count = 0;
  for (std::string l; std::getline(objects, l); ++count) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, object)) << l;
    if (m[1] == "App \\\"quoted\\\"") {
      EXPECT_EQ(m[3], "\"APPL\"");
      EXPECT_EQ(m[6], "300");
    }
  }
  EXPECT_EQ(count, 3);
}

// A date no clock shows (a partner's word out of range) is "-" in ls -l
// and null in --json: no text at all.
TEST(ZtListing, AnImpossibleDateHasNoText) {
  struct Case {
    uint16_t date, time;
    const char* text;
  } cases[] = {
      {0, 0, ""},
      {(47 << 9) | (2 << 5) | 30, 0, ""},
      {(47 << 9) | (13 << 5) | 1, 0, ""},
      {(47 << 9) | (2 << 5) | 28, 24 << 11, ""},
      {(45 << 9) | (2 << 5) | 29, 0, ""},
      {(44 << 9) | (2 << 5) | 29, (13 << 11) | (5 << 5) | 3, "2024-02-29T13:05:06"},
      {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, "2107-12-31T23:59:58"},
  };
  for (const Case& c : cases) EXPECT_EQ(ztStampText(c.date, c.time, 'T'), c.text) << c.date;
}

// A MacBinary stream goes onto the Macintosh under the name its header
// carries, whatever the case of ".bin"; a Macintosh file whose name ends in
// ".bin" comes back under that name, not NAME.bin.bin.
TEST_F(Zt, MacBinaryNamesComeFromTheHeader) {
  partner.folder("Disk");
  ASSERT_TRUE(partner.start());
  hostWrite("CHART.BIN", macBinaryStream("Sales Chart", "PICTMDRW", "pic", "res"));
  hostWrite("noname.Bin", macBinaryStream(std::string("bad:name"), "PICTMDRW", "pic", ""));
  ZtRun r = zt({"put", host + "/CHART.BIN", host + "/noname.Bin", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(partner.contents("Disk/Sales Chart"), "pic");
  EXPECT_EQ(partner.contents("Disk/noname"), "pic") << "a header name with \":\" is not taken";
  hostWrite("stream.bin", macBinaryStream("Tool.bin", "APPLTOOL", "code", "rsrc"));
  r = zt({"put", host + "/stream.bin", "Disk"});
  EXPECT_EQ(r.status, 0) << r.err;
  fs::remove_all(host);
  fs::create_directory(host);
  r = zt({"get", "Disk:Tool.bin", "Disk:Sales Chart", host});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tree(host), (std::vector<std::string>{"Sales Chart.bin", "Tool.bin"}));
}

// Two files that land on one name in one run ("Tool" as Tool.bin beside
// "Tool.bin" itself; one name in two folders), either way: the second is
// refused and named, the first stays, as cp does with a file it has just
// made.
TEST_F(Zt, ARunNeverReplacesAFileItCopied) {
  partner.folder("Disk/A");
  partner.folder("Disk/B");
  partner.file("Disk/A/note", "from A");
  partner.file("Disk/B/note", "from B");
  ASSERT_TRUE(partner.start());
  hostWrite("tool", macBinaryStream("Tool", "APPLTOOL", "first", ""));
  hostWrite("tool.bin", macBinaryStream("Tool.bin", "APPLTOOL", "second", ""));
  ZtRun r = zt({"put", host + "/tool", host + "/tool.bin", "Disk:A"});
  ASSERT_EQ(r.status, 0) << r.err;
  fs::remove_all(host);
  fs::create_directory(host);
  r = zt({"get", "Disk:A:note", "Disk:B:note", host});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Disk:B:note: a file of this run has that name"), std::string::npos)
      << r.err;
  EXPECT_EQ(hostFile("note"), "from A");

  r = zt({"backup", "Disk", host + "/backup"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Disk:A:Tool.bin: a file of this run has that name"), std::string::npos)
      << r.err;
  std::string kept = readAll(host + "/backup/A/Tool.bin");
  EXPECT_NE(kept.find("first"), std::string::npos) << "the first file's stream stays";
  // A new run replaces what an earlier one left, as before.
  r = zt({"get", "Disk:B:note", host});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hostFile("note"), "from B");

  hostWrite("one/x", "first");
  hostWrite("two/x", "second");
  hostWrite("two/y", "plain");
  hostWrite("two/y.bin", macBinaryStream("y", "APPLTOOL", "stream", ""));
  r = zt({"put", host + "/one/x", host + "/two/x", "Disk:B"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Disk:B:x: a file of this run has that name"), std::string::npos) << r.err;
  EXPECT_EQ(partner.contents("Disk/B/x"), "first");
  r = zt({"put", host + "/two/y", host + "/two/y.bin", "Disk:B"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(partner.contents("Disk/B/y"), "plain");
}

// Backup gives each host directory the date of its folder, restore each
// folder the date of its directory, once their contents are in.
TEST_F(Zt, BackupAndRestoreKeepFolderDates) {
  partner.file("Disk/Old/Inner/f", "f");
  partner.file("Disk/Old/g", "g");
  fs::last_write_time(partner.root + "/Disk/Old/Inner", yearsAgo(5));
  fs::last_write_time(partner.root + "/Disk/Old", yearsAgo(9));
  partner.folder("Copy");
  ASSERT_TRUE(partner.start());
  ZtRun r = zt({"backup", "Disk", host});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LE(apart(fs::last_write_time(host + "/Old"), yearsAgo(9)), std::chrono::seconds(3));
  EXPECT_LE(apart(fs::last_write_time(host + "/Old/Inner"), yearsAgo(5)), std::chrono::seconds(3));
  r = zt({"restore", host, "Copy"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LE(apart(fs::last_write_time(partner.root + "/Copy/Old"), yearsAgo(9)),
            std::chrono::seconds(3));
  EXPECT_LE(apart(fs::last_write_time(partner.root + "/Copy/Old/Inner"), yearsAgo(5)),
            std::chrono::seconds(3));
}

// get of many paths walks to their folder once: each one-block file after
// the first costs at most 8 requests (its select, the header's open, read
// and close, and the copy's select, open, read and close).
TEST_F(Zt, ManyPathsOfOneFolderCostAFewRequestsEach) {
  std::vector<std::string> one = {"get"}, six = {"get"};
  for (int i = 0; i < 6; ++i) {
    partner.file("Disk/A/B/f" + std::to_string(i), std::string(100, 'x'));
    if (i == 0) one.push_back("Disk:A:B:f0");
    six.push_back("Disk:A:B:f" + std::to_string(i));
  }
  one.push_back(host);
  six.push_back(host);
  ASSERT_TRUE(partner.start());
  auto cost = [&](const std::vector<std::string>& args, std::string* codes) {
    fs::remove_all(host);
    fs::create_directory(host);
    size_t mark = partner.mark();
    ZtRun r = zt(args);
    EXPECT_EQ(r.status, 0) << r.err;
    codes->clear();
    for (const std::string& c : partner.codesSince(mark)) *codes += c + " ";
    return partner.codesSince(mark).size();
  };
  std::string oneCodes, sixCodes;
  size_t first = cost(one, &oneCodes), all = cost(six, &sixCodes);
  EXPECT_EQ(tree(host).size(), 6u);
  EXPECT_LE(all - first, 5u * 8u) << oneCodes << "\n" << sixCodes;
}

// zt.conf sets the port, the line speed and the options; the command line
// wins over it, and it over the environment; a line it does not know is a
// usage error naming it.
TEST_F(Zt, TheSettingsFileStandsBetweenEnvironmentAndCommandLine) {
  partner.file("Disk/m.txt", "a\rb\r");
  ASSERT_TRUE(partner.start());
  fs::create_directories(partner.dir + "/config/ztmac");
  std::string conf = partner.dir + "/config/ztmac/zt.conf";
  std::ofstream(conf) << "# zt's own settings\nport = " << partner.comPath
                      << "\nbaud = 57600\ncrlf = yes\n";
  envPrefix += "ZTMAC_COM1=/nonexistent/com ";
  ZtRun r = zt({"get", "Disk:m.txt", host});
  EXPECT_EQ(r.status, 0) << "the file's port over the environment's: " << r.err;
  EXPECT_EQ(hostFile("m.txt"), "a\r\nb\r\n");
  std::ofstream(conf) << "port = /nonexistent/other\n";
  r = zt({"--port", partner.comPath, "ls"});
  EXPECT_EQ(r.status, 0) << "the command line's port over the file's: " << r.err;
  std::ofstream(conf) << "port = " << partner.comPath << "\nspeed = fast\n";
  r = zt({"ls"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("zt.conf:2: not a setting: speed = fast"), std::string::npos) << r.err;
  // Both forms on is the usage error it is on the command line; the
  // command line's form still wins over the file's.
  std::ofstream(conf) << "port = " << partner.comPath << "\ntext = yes\nmacbinary = yes\n";
  r = zt({"ls"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("zt.conf:3:"), std::string::npos) << r.err;
  std::ofstream(conf) << "port = " << partner.comPath << "\ntext = yes\n";
  r = zt({"--macbinary", "get", "Disk:m.txt", host});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(host + "/m.txt.bin"));
}

}  // namespace
