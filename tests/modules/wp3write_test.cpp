/*
 * Checks the conversion of intermediate codes into a WordPerfect 3.0 document: its bytes, the exit
 * code and the files left behind. Most of the rules stand in one table of small inputs, each run
 * through writeDocument. Separate tests cover what needs more than one run or a direct look: the
 * first code of the file, the exception list as it grows from run to run, the code and skip
 * tables, the name lookup compared with codeNumber, and blanks taken back over a large output.
 */
#include "modules/wp3write/codetable.h"
#include "modules/wp3write/namelookup.h"
#include "wp3_support.h"

using namespace wp3test;

namespace {

class Wp3Write : public Wp3Folder {};

// Intermediate bytes (after a DID code), the options, the document and the
// exit code expected.
struct WriteCase {
  const char *what;
  std::string intermediate;
  std::string expected;
  // The rows are filled in member order, so one that gives its own options has to name the exit
  // code first, even when it is EXIT_OK.
  int exitCode = EXIT_OK;
  // Options given in a row replace both of these; they are not added to them.
  std::vector<std::string> options = {"/N", "/B"};
};

// An HF1 code with margins 10 and 74, written as 0x0A and 0x4A. The writer doubles the halved
// number, so "3" comes back as 0x06. The last two numbers, 0 and 64, leave no byte in the expected
// header.
std::string hf1(const std::string &definition, const std::string &halved) {
  return code("HF1", {definition, halved, "10", "74", "0", "64"});
}

// Each row goes through a whole run of the writer. EXIT_DROPPED still means a finished document,
// from which some text or code was left out; the rows with EXIT_SYNTAX expect no document at all.
TEST_F(Wp3Write, CodesBecomeFunctions) {
  // Opens an indent. As long as it lasts, SNL is written as 0x0D; after an ETM or HNL has ended
  // it, SNL is written as 0x0A again. The rows below use it for all three cases.
  const std::string stm = code("STM", {"1"});
  // STM carries two bytes in WordPerfect: the missing one is 0.
  const std::string stmBytes = bytes({0xCC, 0x01, 0x00, 0xCC});
  // Numbers for the DC code and the bytes they must give, built side by side.
  std::vector<std::string> dc22;
  std::string dcBytes = bytes({0xDD});
  // The numbers are 1 to 22, except that the twelfth (i == 11) is given as 9 and must be held down
  // to 5. The others pass unchanged.
  for (int i = 0; i < 22; i++) {
    dc22.push_back(std::to_string(i == 11 ? 9 : i + 1));
    dcBytes += static_cast<char>(i == 11 ? 5 : i + 1);
  }
  dcBytes += bytes({0xDD});
  // The code is put together by hand: 0x1B 0x1D, the name, each number closed by 0x1F, and 0x1E at
  // the end. The literal is split because D and C are hex digits and would be read as part of the
  // escape \x1d.
  std::string dcCode =
      "\x1b\x1d"
      "DC ";
  for (const std::string &p : dc22) dcCode += p + "\x1f";
  dcCode += "\x1e";

  // Numbers keep their low eight bits after any doubling: 341 doubled is 682 or 0x2AA, written as
  // 0xAA, and 300 is 0x12C, written as 0x2C. 1431655765 is first cut to the limit, so its double
  // ends in 0xFE and not in 0xAA. A byte equal to the function's own would close it early: INV, of
  // variable length, leaves 223 (0xDF) out, while RSM inside a header must keep its length and
  // writes 0 for 209 (0xD1). STB is filled up with zeros to 40 bytes, DC with 0xFF to 22.
  const WriteCase cases[] = {
      {"empty file", "", ""},
      {"a blank before HNL is dropped", "AB " + code("HNL"), "AB\n"},
      {"blanks before SNL are taken back", "AB   " + code("SNL"), "AB\n"},
      {"SNL inside an indent", stm + "AB   " + code("SNL"), stmBytes + "AB\r"},
      {"ETM ends the indent", stm + code("ETM", {"1", "2"}) + "A" + code("SNL"),
       stmBytes + bytes({0xDE, 1, 2, 0xDE}) + "A\n"},
      {"HNL ends the indent", stm + "a" + code("HNL") + "b " + code("SNL"), stmBytes + "a\nb\n"},
      {"SNL with only blanks before it", "  " + code("SNL"), "\n"},
      {"blank before another code stays", "a " + code("TAB"), "a \t"},
      {"a blank before a byte that is no text changes nothing",
       std::string("a \x07"
                   "b c \xc4"
                   "d  \x1f"
                   "e"),
       "a b c d  e", EXIT_DROPPED},
      {"HSP after a full stop", "Mr." + code("HSP"), "Mr.\xa0"},
      {"HSP after a letter", "a" + code("HSP"), "a "},
      {"NBR: the last character other than a blank counts", "Mr. " + code("NBR"), "Mr. \xa0"},
      {"superscript run", code("SPS") + "23" + code("EPS"), bytes({0xBC, '2', 0xBC, '3'})},
      {"subscript run and text after it", code("SBS") + "i" + code("EBS") + "x",
       bytes({0xBD, 'i'}) + "x"},
      {"run ended by another code", code("SPS") + "a" + code("TAB"), bytes({0xBC, 'a', 0x09})},
      {"STP doubles", code("STP", {"3", "4"}), bytes({0xCE, 0x06, 0x08, 0xCE})},
      {"CEP doubles", code("CEP", {"5"}), bytes({0xCA, 0x0A, 0xCA})},
      {"doubling keeps eight bits of the number", code("STP", {"341", "200"}),
       bytes({0xCE, 0xAA, 0x90, 0xCE})},
      {"a number past the range is read at its limit", code("STP", {"1431655765", "0"}),
       bytes({0xCE, 0xFE, 0x00, 0xCE})},
      {"SFL doubles the second and fourth, a fifth has no place",
       code("SFL", {"1", "2", "3", "4", "5"}), bytes({0xD0, 1, 4, 3, 8, 0xD0})},
      {"decimal list, low eight bits, at the function's length",
       code("RSM", {"10", "74", "-3", "300", "+7"}), bytes({0xC0, 10, 74, 0xFD, 0x2C, 0xC0})},
      {"a long run of leading zeros; missing numbers are 0",
       code("RSM", {std::string(70, '0') + "7"}), bytes({0xC0, 7, 0, 0, 0, 0xC0})},
      {"a list of variable length leaves out its own byte", code("INV", {"1", "223", "2"}),
       bytes({0xDF, 1, 2, 0xDF})},
      {"PCD and INV share 0xDF", code("PCD", {"1"}) + code("INV"),
       bytes({0xDF, 1, 0xDF, 0xDF, 0xDF})},
      {"hex list", code("STB", {"0A", "FF", "00"}) + code("SPC", {"7F"}),
       bytes({0xC9, 0x0A, 0xFF}) + std::string(38, '\0') + bytes({0xC9, 0xCF, 0x7F, 0xCF})},
      {"DC: 22 numbers, the twelfth at most 5", dcCode, dcBytes},
      {"DC: missing numbers are 0xFF", code("DC ", {"1", "2"}),
       bytes({0xDD, 1, 2}) + std::string(20, '\xff') + bytes({0xDD})},
      {"bytes alone, parameters skipped",
       code("TAB", {"x"}) + code("BHP") + code("EHP") + code("PHS") + code("OPL") + code("HHC") +
           code("PGN"),
       bytes({0x09, 0x9E, 0x9F, 0x20, 0x0D, 0xA9, 0x02})},
      {"EFT without a footnote writes nothing", "a" + code("EFT") + "b", "ab"},
      {"EPS and EBS alone write nothing", code("EPS") + code("EBS"), ""},
      {"MG0", code("MG0", {"ab", "c"}), bytes({0x06}) + "abc^"},
      {"MG3 with a nested code", codeRaw("MG3", "a" + code("TAB") + "b\x1f"),
       bytes({0x10, 'a', 0x09, 'b', 0x10})},
      {"MG9 with nested MG0 and MG6",
       codeRaw("MG9", "x" + code("MG0", {"n"}) + codeRaw("MG6", "y\x1f") + "\x1f"),
       bytes({0x07, 'x', 0x06, 'n', '^', 0x0F, 'y', 0x0F, 0x07})},
      {"footnote", code("FTN", {"1", "2", "4", "5"}) + "Note" + code("EFT"),
       bytes({0xD2, 1, 2, 0xFF, 4, 5}) + "Note" + bytes({0xD2})},
      {"LRT", code("LRT", {"5", "7", "9"}), bytes({0xE0, 5, 7, 0xE0})},
      {"WWW passes one raw byte", codeRaw("WWW", "\x07") + codeRaw("WWW", "\x1e"),
       bytes({0x07, 0x1E})},
      {"header with the page number", hf1("02", "3") + "Page #" + code("HFX", {"3", "02"}) + "#",
       bytes({0xD1, 0x02, 0x06, 0xFF, 0xFF, 0x0A, 0x4A}) + "Page " +
           bytes({0x0E, 0xFF, 0x06, 0x02, 0xD1}) + "#"},
      {"further HFX numbers are skipped",
       code("HF2", {"05", "3", "12", "72", "0", "02"}) + "F" + code("HFX", {"4", "AB", "1", "2"}),
       bytes({0xD1, 0x05, 0x06, 0xFF, 0xFF, 12, 72, 'F', 0xFF, 0x08, 0xAB, 0xD1})},
      {"HFD leaves the empty header out",
       "a" + code("HFD") + hf1("03", "4") + code("HFX", {"2", "02"}) + "b", "ab"},
      {"inside a header no byte stands that would end it early",
       hf1("02", "3") + "a" + code("UCS", {"9572"}) + code("RSM", {"209", "1", "2", "3"}) +
           code("HFX", {"3", "02"}),
       bytes({0xD1, 0x02, 0x06, 0xFF, 0xFF, 0x0A, 0x4A, 'a', 0xC0, 0, 1, 2, 3, 0xC0, 0xFF, 0x06,
              0x02, 0xD1}),
       EXIT_DROPPED},
      {"a code between HFD and its header keeps its byte",
       "a" + code("HFD") + code("RSM", {"1", "2", "3", "4"}) + hf1("03", "4") +
           code("HFX", {"2", "02"}) + "b",
       "a" + bytes({0xC0, 1, 2, 3, 4, 0xC0}) + "b"},
      {"skip list", code("SOD", {"1"}) + codeRaw("RUL", "x" + code("TAB")) + code("DIF"), ""},
      {"skip list under /PC", code("WS4", {"1"}), "", EXIT_OK, {"/PC", "/N"}},
      {"unhandled code, no option", "a" + code("BKP", {"1", "2"}) + "b", "ab"},
      {"unhandled code under /PC",
       "a" + code("BKP", {"1", "2"}) + "b",
       "a<BKP1|2|> b",
       EXIT_OK,
       {"/PC", "/N"}},
      {"nested code and GS under /PC",
       codeRaw("BKP", "a" + code("TAB") + "\x1d\x1f"),
       "<BKPa><|> ",
       EXIT_OK,
       {"/PC", "/N"}},
      {"unknown name under /PC", code("XYZ") + code("FNX"), "<XYZ> <FNX> ", EXIT_OK, {"/PC", "/N"}},
      {"a whole function of HEX codes comes back as it came",
       codeRaw("HEX", "E1") + codeRaw("HEX", "E1") + codeRaw("HEX", "E1") + codeRaw("HEX", "E1") +
           codeRaw("HEX", "41") + codeRaw("HEX", "E1") + "x",
       bytes({0xE1, 0xE1, 0xE1, 0xE1, 0x41, 0xE1}) + "x"},
      {"a whole function in one HEX code comes back as it came",
       codeRaw("HEX", "E4E4010203E4") + codeRaw("HEX", "E9610AE9") + "x",
       bytes({0xE4, 0xE4, 0x01, 0x02, 0x03, 0xE4, 0xE9, 'a', 0x0A, 0xE9}) + "x"},
      {"one HEX code that is no whole function is taken byte by byte",
       codeRaw("HEX", "E50141E5") + codeRaw("HEX", "C0") + codeRaw("HEX", "01C0") + "y",
       bytes({0x01, 0x41, 0x01}) + "y"},
      {"single-byte functions come back, 0xFF alone does not",
       codeRaw("HEX", "8E") + codeRaw("HEX", "01") + codeRaw("HEX", "FF"), bytes({0x8E, 0x01})},
      {"a function that is not whole loses its first byte, the rest is read again",
       "a" + codeRaw("HEX", "E5") + codeRaw("HEX", "01") + codeRaw("HEX", "E2") + "b" +
           codeRaw("HEX", "E1"),
       bytes({'a', 0x01, 'b'})},
      {"an unplaced function byte under /PC",
       "a" + codeRaw("HEX", "E5") + "b",
       "a<HEXE5> b",
       EXIT_OK,
       {"/PC", "/N"}},
      {"bytes below 0x20 are dropped",
       "a\x07"
       "b\x1f\x1d\xff"
       "c",
       "abc", EXIT_DROPPED},
      {"ESC without GS", "a\x1bX", "", EXIT_SYNTAX},
      {"HNL with a parameter", code("HNL", {"1"}), "", EXIT_SYNTAX},
      {"hex bytes after the four numbers: a footnote of WordPerfect 4.x",
       code("FTN", {"512", "1", "3", "4", "00", "04", "00", "00", "01"}) + "N" + code("EFT"),
       bytes({0xE2, 0x00, 0x04, 0x00, 0x00, 0x01, 0xFF, 3, 4, 'N', 0xE2})},
      {"a footnote inside a footnote is passed over",
       code("FTN", {"1", "2", "4", "5"}) + "a" + code("FTN", {"1", "2", "4", "5"}) + "b" +
           code("EFT") + "c" + code("EFT"),
       bytes({0xD2, 1, 2, 0xFF, 4, 5}) + "ab" + bytes({0xD2}) + "c"},
      {"a footnote and a header left open are closed at the end",
       hf1("02", "3") + "H" + code("FTN", {"1", "2", "4", "5"}) + "N",
       bytes({0xD1, 0x02, 0x06, 0xFF, 0xFF, 0x0A, 0x4A, 'H', 0xD2, 1,
              2,    0xFF, 4,    5,    'N',  0xD2, 0xFF, 0,   0,    0xD1})},
      {"a header inside a header is passed over, an HFX without one too",
       code("HFX", {"1", "02"}) + hf1("02", "3") + "a" + hf1("02", "3") + "b" +
           code("HFX", {"3", "02"}),
       bytes({0xD1, 0x02, 0x06, 0xFF, 0xFF, 0x0A, 0x4A, 'a', 'b', 0xFF, 0x06, 0x02, 0xD1})},
      {"bytes that would open a function are left out of merge names, scripts and WWW",
       code("MG0", {"a\xc4"
                    "b"}) +
           code("SPS") + "x\xd1" + code("EPS") + codeRaw("WWW", "\xc0"),
       bytes({0x06, 'a', 'b', '^', 0xBC, 'x'}), EXIT_DROPPED},
      {"code without its RS at the end",
       "\x1b\x1d"
       "TAB",
       "", EXIT_SYNTAX},
  };
  // A run that fails ends at once: it leaves no document, and the
  // intermediate file stays.
  for (const WriteCase &c : cases) {
    std::string out;
    // A document left by the row before would hide that a failing run wrote none, and the check on
    // OUT.WP below would prove nothing.
    fs::remove("OUT.WP");
    // The DID code in front puts no byte into the document, so the expected text holds only what
    // the row itself produces.
    int exitCode = writeDocument(code("DID", {"12"}) + c.intermediate, &out, c.options);
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    EXPECT_EQ(shown(out), shown(c.expected)) << c.what;
    // The two files change places: a finished run leaves OUT.WP and no intermediate file, a failed
    // one the intermediate file and no OUT.WP.
    EXPECT_EQ(fs::exists("OUT.WP"), c.exitCode == EXIT_OK || c.exitCode == EXIT_DROPPED) << c.what;
    // The intermediate file goes once the document is complete.
    EXPECT_EQ(fs::exists("QVL99INT.TMP"), c.exitCode != EXIT_OK && c.exitCode != EXIT_DROPPED)
        << c.what;
  }
}

// The start of the file is read in its own way: DID there is optional, but the bytes of a first
// code must be present and well formed.
TEST_F(Wp3Write, TheFirstCode) {
  std::string out;
  // Without DID the first code is read as any other.
  EXPECT_EQ(writeDocument(code("TAB") + "a", &out), EXIT_OK);
  EXPECT_EQ(out, "\ta");
  // A DID further on is accepted as well and writes nothing.
  EXPECT_EQ(writeDocument("a" + code("DID", {"12"}), &out), EXIT_OK);
  EXPECT_EQ(out, "a");
  // A file too short to hold the first code's name cannot be read.
  EXPECT_EQ(writeDocument("\x1b\x1d"
                          "D",
                          &out),
            EXIT_READ);
  // Long enough to be read this time, but 0x1D does not follow the 0x1B, so the run ends with a
  // syntax error and not a read error.
  EXPECT_EQ(writeDocument("\x1b"
                          "X"
                          "TAB\x1e",
                          &out),
            EXIT_SYNTAX);
}

// The runs build on one another: EXCEPT.LST stays between them, and each check counts on what the
// run before has left in it. Their order must be kept.
TEST_F(Wp3Write, ExceptionList) {
  std::string out;
  // The heading holds a zero byte, which is added as a character of its own because a std::string
  // made from a plain literal would end there.
  const std::string header =
      std::string("QUORVEL Exception List ") + '\0' + "\r\nFor file ==> OUT.WP\r\n\r\n";
  // "/PE" with "/B": a new list; no unhandled code leaves it empty.
  EXPECT_EQ(writeDocument("ab", &out, {"/PE", "/B", "/N"}), EXIT_OK);
  // The heading is written together with the first record, not when the list is opened, so a run
  // without records leaves a file of no length.
  EXPECT_EQ(readFile("EXCEPT.LST"), "");
  // BKP and PND have no rule in the writer. The TAB inside PND must not reach the document either,
  // which is why the text comes out as plain "abc".
  std::string doc = "ab" + code("BKP", {"1", "2"}) + "c" + codeRaw("PND", "x" + code("TAB"));
  EXPECT_EQ(writeDocument(doc, &out, {"/PE", "/B", "/N"}), EXIT_OK);
  EXPECT_EQ(out, "abc");
  // The location is the number of document bytes written before the code: 2 after "ab", 3 after
  // "abc". In a record 0x1F is shown as "|", and the nested TAB leaves only a ">" before the one
  // that closes the record.
  const std::string records =
      "At location         2 in file ==>   <BKP1|2|>\r\n"
      "At location         3 in file ==>   <PNDx>>\r\n";
  EXPECT_EQ(shown(readFile("EXCEPT.LST")), shown(header + records));
  // Without "/B" the list is appended to, with a header before the first
  // record of this run.
  EXPECT_EQ(writeDocument(doc, &out, {"/PE", "/N"}), EXIT_OK);
  EXPECT_EQ(readFile("EXCEPT.LST"), header + records + header + records);
  // "/P=" names the list.
  EXPECT_EQ(writeDocument(doc, &out, {"/P=OTHER.LST", "/B"}), EXIT_OK);
  // "/P=" stands here without "/PE": naming a list is enough to have it written.
  EXPECT_EQ(readFile("OTHER.LST"), header + records);
  // "/PC" opens the list but writes into the document.
  EXPECT_EQ(writeDocument(doc, &out, {"/PC", "/B"}), EXIT_OK);
  EXPECT_EQ(out, "ab<BKP1|2|> c<PNDx>> ");
  // The list held the records of two runs before this one. "/B" has emptied it, and nothing was
  // added because the records went into the document, each followed by a blank.
  EXPECT_EQ(readFile("EXCEPT.LST"), "");
}

// Guards the tables against an entry lost or added by mistake, which the conversion rows above
// would show only for the codes they use.
TEST_F(Wp3Write, CodeTableAndSkipList) {
  int handled = 0, skipped = 0;
  // Code numbers start at 1 and CODE_COUNT is itself a valid one, hence the <= in the condition.
  for (int n = 1; n <= CODE_COUNT; n++) {
    handled += wp3wCodes[n].rule != WP3W_UNHANDLED;
    skipped += wp3wSkipped[n];
  }
  // 114 codes in all have a rule. Giving a rule to another code, or taking one away, means
  // changing this sum too.
  EXPECT_EQ(handled, 64 + 22 + 4 + 24);
  EXPECT_EQ(skipped, 19);
  // The reader makes BHP of 0x9F and EHP of 0x9E, the other way round, so the two bytes change
  // places in a document that goes through both modules.
  EXPECT_EQ(wp3wCodes[CODE_BHP].byte, 0x9E);
  EXPECT_EQ(wp3wCodes[CODE_EHP].byte, 0x9F);
  // The reader makes ETM of both 0xCD and 0xDE; the writer has one byte for it, so 0xCD does not
  // come back.
  EXPECT_EQ(wp3wCodes[CODE_ETM].byte, 0xDE);
  EXPECT_EQ(wp3wCodes[CODE_BKP].rule, WP3W_UNHANDLED);
}

// wp3wCodeNumber has to give the same answer as codeNumber for every name tried, unknown ones
// included. With 41 symbols in three places that makes 68921 names.
TEST_F(Wp3Write, NameTableAgreesWithTheSortedList) {
  // Every name of blanks, digits and capitals, and names with bytes that
  // stand in no name (lower case, controls, bytes above 0x7F).
  const std::string symbols = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ~a\x1e\xc1";
  int found = 0;
  for (char a : symbols)
    for (char b : symbols)
      for (char c : symbols) {
        // The casts are needed because char may be signed: 0xC1 would then be negative, and braces
        // do not allow the narrowing to uint8_t.
        const uint8_t name[3] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                                 static_cast<uint8_t>(c)};
        // Ends the test at the first difference, as a damaged table could otherwise report
        // thousands of them.
        ASSERT_EQ(wp3wCodeNumber(name), codeNumber(name)) << a << b << c;
        found += codeNumber(name) != CODE_UNKNOWN;
      }
  // Shows that the loop really met the known names. One with a character that is not among the
  // symbols would leave the count short, and its lookup untried.
  EXPECT_EQ(found, CODE_COUNT);
}

// SNL drops the blanks before it even when part of them has left memory. The text ends at byte
// 20000, inside the third half of 8192 bytes, and the blanks run on to 29000, past the boundary at
// 24576. Taking them back therefore leads from the fourth half into the third.
TEST_F(Wp3Write, SoftReturnTakesBackAcrossTheOutputHalves) {
  // Enough text to fill several 8 KB halves, then blanks reaching back over
  // a half written to the file already.
  std::string text(20000, 'x');
  std::string out;
  // 9000 blanks are more than one half holds, so they cross a boundary wherever the text before
  // them ends. A shorter run could miss the case.
  EXPECT_EQ(writeDocument(text + std::string(9000, ' ') + code("SNL") + "y", &out), EXIT_OK);
  // Not a single blank may remain, and the "y" must follow the return directly, which shows that
  // writing goes on from the place taken back to.
  EXPECT_EQ(out, text + "\ny");
}

}  // namespace
