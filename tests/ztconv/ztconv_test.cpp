// ztconv as its users run it: the real program with the real modules and
// the shipped CONFIG.ZTM found along PATH, on temporary folders and the
// real documents of Debian's wp2latex, judged by exit status, messages and
// the files it leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char *EXAMPLES = "/usr/share/doc/wp2latex/examples";

// status is the exit status, or -1 when the run did not end by a normal exit. err holds what was
// written to stderr or, for a run on a terminal, everything the terminal received.
struct Outcome {
  int status;
  std::string err;
};

// A file that cannot be opened reads as an empty string, so a check for a prefix or a phrase also
// fails when the output was never written.
std::string readAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const fs::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Wraps a word in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again: a'b becomes 'a'\''b'.
std::string shellQuoted(const std::string &s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Ztconv : public ::testing::Test {
 protected:
  // Makes the fresh folder the current one, so the tests can use bare names for documents, outputs
  // and the captured out and err.
  void SetUp() override {
    saved = fs::current_path();
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ztconvtest_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directories(dir / "tmp");
    fs::current_path(dir);
    // The tests work on copies because ztconv, without -o, puts its output beside the document.
    for (const char *name : {"torture4.wp", "test5.wp", "crypt3.wp"})
      fs::copy_file(fs::path(EXAMPLES) / name, dir / name);
    writeAll("note.txt", "caf\xC3\xA9 \xE2\x82\xAC\n");
  }
  void TearDown() override {
    // Leave the folder before deleting it, or the next SetUp would ask for a current folder that
    // no longer exists.
    fs::current_path(saved);
    fs::remove_all(dir);
  }

  // ztconv with the words (each quoted), the programs' folder on PATH and
  // a private TMPDIR (tmp, else one in the test folder); through `script`
  // when onTerminal (stderr a terminal).
  Outcome ztconv(const std::vector<std::string> &words, bool onTerminal = false,
                 const std::string &path = ZTMAC_BIN_DIR, const fs::path &tmp = {}) {
    std::string command = std::string(ZTMAC_BIN_DIR) + "/ztconv";
    for (const std::string &w : words) command += " " + shellQuoted(w);
    std::string env = "PATH=" + shellQuoted(path + ":/usr/bin:/bin") +
                      " TMPDIR=" + shellQuoted((tmp.empty() ? dir / "tmp" : tmp).string()) + " ";
    // With script, the whole command, already quoted word by word, is quoted once more as the
    // single argument of -c. Its -e passes on the command's exit status. stdout and stderr then
    // both arrive in err, and out is not written.
    std::string full = onTerminal
                           ? env + "script -qec " + shellQuoted(command) + " /dev/null >err 2>&1"
                           : env + command + " >out 2>err";
    // system returns a wait status, not the exit code, so it is unpacked before the tests compare
    // it.
    int status = std::system(full.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll("err")};
  }

  // Looks at the default TMPDIR; a test that passes its own tmp has to check that folder itself.
  bool privateFoldersLeft() { return !fs::is_empty(dir / "tmp"); }

  fs::path saved, dir;
};

TEST_F(Ztconv, EachDocumentByItsSignature) {
  // torture4.wp is WordPerfect 4.2 (no header: its functions tell), test5.wp
  // begins FF "WPC" (WordPerfect 5), note.txt is UTF-8 text.
  Outcome r = ztconv({"--to", "RTF", "torture4.wp", "test5.wp", "note.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // nothing but errors without a terminal
  EXPECT_EQ(readAll("out"), "");
  // rfind with position 0 can match at the start and nowhere else, so a result of 0 means the file
  // begins with the text.
  for (const char *out : {"torture4.rtf", "test5.rtf", "note.rtf"})
    EXPECT_EQ(readAll(out).rfind("{\\rtf1", 0), 0u) << out;
  EXPECT_NE(readAll("torture4.rtf").find("Greetings, world"), std::string::npos);
  EXPECT_NE(readAll("test5.rtf").find("WP2LaTeX"), std::string::npos);  // read by libwpd
  EXPECT_NE(readAll("note.rtf").find("caf\\u233?"), std::string::npos);
  EXPECT_NE(readAll("note.rtf").find("\\u8364?"), std::string::npos);
  EXPECT_FALSE(privateFoldersLeft());
  EXPECT_FALSE(fs::exists("QVL99INT.TMP"));
}

TEST_F(Ztconv, FormatsByNameOrCodeCaseAsideIntoAFolder) {
  fs::create_directory("out dir");
  Outcome r =
      ztconv({"--from", "WORDPERFECT ALL", "--to", "text (plain)", "-o", "out dir", "test5.wp"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Characters code page 437 lacks: the warning, the document still written.
  std::string text = readAll("out dir/test5.txt");
  EXPECT_NE(text.find("TEST for WP2LaTeX\r\n"), std::string::npos) << text;
  // The same output name as the run before, this time without -f, so the existing file makes the
  // run fail with status 1.
  r = ztconv({"--from=wpd", "--to=txt", "--output", "out dir", "test5.wp"});
  EXPECT_EQ(r.status, 1) << r.err;  // test5.txt is there already
  r = ztconv({"--from=wpd", "--to=txt", "-f", "-o", "out dir", "test5.wp"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The code TXT names "text (UTF-8)" first: UTF-8 with LF.
  text = readAll("out dir/test5.txt");
  EXPECT_NE(text.find("TEST for WP2LaTeX\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(Ztconv, AnExistingOutputIsKeptUnlessForced) {
  writeAll("test5.rtf", "mine");
  // The refused document comes first, so torture4.rtf can appear only if the run continues after a
  // refusal.
  Outcome r = ztconv({"--to", "rtf", "test5.wp", "torture4.wp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("test5.rtf: exists"), std::string::npos) << r.err;
  EXPECT_EQ(readAll("test5.rtf"), "mine");
  EXPECT_TRUE(fs::exists("torture4.rtf"));  // the others go on
  r = ztconv({"--to", "rtf", "-f", "test5.wp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readAll("test5.rtf").rfind("{\\rtf1", 0), 0u);
}

TEST_F(Ztconv, FailedDocumentsAreNamedAndLeaveNothing) {
  // Planted in the current folder to show that a run neither overwrites nor removes a file of this
  // name there.
  writeAll("QVL99INT.TMP", "a ztmac's intermediate file");
  Outcome r = ztconv({"--to", "rtf", "crypt3.wp", "missing.wp", "test5.wp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("crypt3.wp: Error invalid document"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("missing.wp: "), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists("crypt3.rtf"));
  EXPECT_TRUE(fs::exists("test5.rtf"));
  EXPECT_FALSE(privateFoldersLeft());
  EXPECT_EQ(readAll("QVL99INT.TMP"), "a ztmac's intermediate file");
  // A document that is not one of the format asked for.
  r = ztconv({"--from", "wpd", "--to", "rtf", "note.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("note.txt: Error invalid document"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists("note.rtf"));
}

TEST_F(Ztconv, NoOutputWritesOverItsDocumentOrAnotherOfTheRun) {
  writeAll("a.txt", "one\n");
  writeAll("a.text", "two\n");
  // Input and output are both a.txt here, and -f does not lift this refusal.
  Outcome r = ztconv({"--to", "text (plain)", "-f", "a.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("would replace the document itself"), std::string::npos) << r.err;
  EXPECT_EQ(readAll("a.txt"), "one\n");
  fs::create_directory("o");
  // Both names lead to o/a.rtf. The first document keeps it, which is why the result must contain
  // "one", and the second is reported.
  r = ztconv({"--to", "rtf", "-o", "o", "a.txt", "a.text"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("a.text: another document of this run"), std::string::npos) << r.err;
  EXPECT_NE(readAll("o/a.rtf").find("one"), std::string::npos);
}

TEST_F(Ztconv, NamesWithBlanksAndLongPaths) {
  // The full path comes to 179 characters, with blanks and parentheses in it. The output is
  // expected beside the document, not in the current folder.
  fs::path deep = dir / std::string(120, 'd') / "My Letters";
  fs::create_directories(deep);
  fs::copy_file("test5.wp", deep / "Letter to Ann (draft).wp");
  Outcome r = ztconv({"--to", "rtf", (deep / "Letter to Ann (draft).wp").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(deep / "Letter to Ann (draft).rtf"));
}

TEST_F(Ztconv, OutputsReachAnotherFileSystemWhole) {
  // The private folder on a file system of its own: the output is copied
  // beside its place and renamed into it.
  char pattern[] = "/dev/shm/ztconvtmp_XXXXXX";
  if (mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no /dev/shm here";
  fs::path tmp = pattern;
  writeAll("test5.rtf", "old");
  Outcome r = ztconv({"--to", "rtf", "-f", "test5.wp", "torture4.wp"}, false, ZTMAC_BIN_DIR, tmp);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readAll("test5.rtf").rfind("{\\rtf1", 0), 0u);
  EXPECT_EQ(readAll("torture4.rtf").rfind("{\\rtf1", 0), 0u);
  // Names beginning with a dot would be copies left behind before their rename.
  std::vector<std::string> left;
  for (const auto &e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') left.push_back(e.path().filename());
  // left[0] is evaluated only when the check fails, that is, when left has an element.
  EXPECT_TRUE(left.empty()) << left[0];
  EXPECT_TRUE(fs::is_empty(tmp));
  // TearDown removes dir alone, so this folder has to be deleted here.
  fs::remove_all(tmp);
}

TEST_F(Ztconv, AProgressLineForEachDocumentOnATerminal) {
  Outcome r = ztconv({"--to", "rtf", "test5.wp", "torture4.wp"}, true);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[1/2] test5.wp"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[2/2] torture4.wp"), std::string::npos) << r.err;
}

TEST_F(Ztconv, UsageErrors) {
  // Each case pairs a command line with a fragment its message must contain. Status 2 sets these
  // errors apart from status 1, which the other tests expect when a document fails.
  const struct {
    std::vector<std::string> words;
    const char *said;
  } cases[] = {
      {{"test5.wp"}, "--to FORMAT is missing"},
      {{"--to", "rtf"}, "no document named"},
      {{"--to"}, "a value is missing"},
      {{"--to", "rtf", "-x", "test5.wp"}, "unknown option -x"},
      {{"--to", "nothing", "test5.wp"}, "no format \"nothing\""},
      {{"--from", "rtf", "--to", "txt", "test5.wp"}, "no module QVLRTFF.EXE"},
      {{"--to", "wpd", "test5.wp"}, "no module QVLWPDT.EXE"},
      {{"--to", "rtf", "-o", "nowhere", "test5.wp"}, "nowhere: not a folder"},
  };
  for (const auto &c : cases) {
    Outcome r = ztconv(c.words);
    EXPECT_EQ(r.status, 2) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  // The program itself is still started by its path; what is missing is its folder on PATH, and so
  // CONFIG.ZTM.
  Outcome r = ztconv({"--to", "rtf", "test5.wp"}, false, "/nonexistent");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no CONFIG.ZTM"), std::string::npos) << r.err;
  EXPECT_EQ(ztconv({"--help"}).status, 0);
  // The next run overwrites out, so it is read before --version is tried.
  EXPECT_NE(readAll("out").find("Usage: ztconv [--from FORMAT] --to FORMAT"), std::string::npos);
  EXPECT_EQ(ztconv({"--version"}).status, 0);
  EXPECT_EQ(readAll("out").rfind("ztconv ", 0), 0u);
}

}  // namespace
