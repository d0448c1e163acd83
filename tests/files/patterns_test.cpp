// Wild-card patterns: the prepared forms and the matching rules of both panes.
#include "files/patterns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/state.h"
#include "files/paneside.h"

namespace {

// Checks how a typed wild-card pattern is prepared and then compared with a name under each pane's
// own rules. The typed text is copied into a buffer, which it must fit with its final zero, and
// the pane's preparePattern rewrites it in place. The matching tests hand that form, not the typed
// text, to matchPattern of the same pane. PC forms have a fixed 12 characters: eight of name, a
// dot or blank, and three of extension. Macintosh forms are not padded and end at 64 characters.
std::string prepared(const char* typed, int pane) {
  char buffer[PATTERN_LENGTH + 1];
  std::memset(buffer, 'x', sizeof buffer);  // stale bytes past the text must not leak in
  std::strcpy(buffer, typed);
  paneSide(pane)->preparePattern(buffer);
  return buffer;
}

bool matches(const char* name, const char* typed, int pane) {
  std::string pattern = prepared(typed, pane);
  return paneSide(pane)->matchPattern(name, pattern.c_str()) == 1;
}

// In each part a * fills the rest with ?, a short part is padded with blanks and a long one is
// cut. Without a typed dot its place stays blank, which sets "*" apart from "*.*".
TEST(Patterns, PreparedPcForms) {
  struct Case {
    const char* typed;
    const char* form;
  } cases[] = {
      {"*.*", "????????.???"},
      {"*", "????????    "},
      {"A*.T?T", "A???????.T?T"},
      {"*.BAT", "????????.BAT"},
      {"?.?", "?       .?  "},
      {"rep*.t*", "REP?????.T??"},
      {"AB*CD.X*Y", "AB??????.X??"},  // everything after the first * of each part
      {"LONGFILENAME.TEXT", "LONGFILE.TEX"},
      {"", "            "},
  };
  for (const Case& c : cases) EXPECT_EQ(prepared(c.typed, PC_PANE), c.form) << c.typed;
}

TEST(Patterns, PreparedMacForms) {
  // Three typed letters and 61 question marks make up the 64.
  EXPECT_EQ(prepared("Rep*", MAC_PANE), "Rep" + std::string(61, '?'));
  EXPECT_EQ(prepared("*", MAC_PANE), std::string(64, '?'));
  EXPECT_EQ(prepared("*.txt", MAC_PANE), std::string(64, '?'));  // text after * is lost
  EXPECT_EQ(prepared("Report", MAC_PANE), "Report");             // case kept, not padded
  EXPECT_EQ(prepared("", MAC_PANE), "");
  std::string longer(100, 'a');
  EXPECT_EQ(prepared(longer.c_str(), MAC_PANE), std::string(64, 'a'));
  // The * is the 71st character, beyond the 64 that are kept, so it adds no question marks.
  std::string lateStar = std::string(70, 'b') + "*";
  EXPECT_EQ(prepared(lateStar.c_str(), MAC_PANE), std::string(64, 'b'));
}

// A ? also accepts a blank: A passes "?.?", while AB.D fails because its B meets a blank of the
// form. A name without an extension passes whether the form has a dot or a blank there, but
// README.TXT needs the dot and so fails on "*".
TEST(Patterns, MatchingInThePcPane) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"README.TXT", "*.*", true},
      {"README", "*.*", true},
      {"README", "*", true},
      {"README.TXT", "*", false},
      {"A.BAT", "*.BAT", true},
      {"LONGNAME.BAT", "*.BAT", true},
      {"BAT", "*.BAT", false},
      {"A.BATX", "*.BAT", true},  // a fourth character is not part of the form
      {"A.B", "?.?", true},
      {"AB.D", "?.?", false},
      {"A", "?.?", true},
      {"README", "README.*", true},
      {"README.TXT", "README", false},
      {"readme.txt", "README.*", true},  // case folded
      {"REPORT.TXT", "R*.T?T", true},
      {"REPORT.DOC", "R*.T?T", false},
      {"A.BAT", "", false},
      {"README", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches(c.name, c.pattern, PC_PANE), c.match) << c.name << " ~ " << c.pattern;
  }
}

// The comparison ends with the name, and what is left of the pattern does not count. A name that
// runs on past the pattern fails, as Reports does on "Report" and any non-empty name does on an
// empty pattern.
TEST(Patterns, MatchingInTheMacPane) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"Report", "Rep*", true},
      {"Rep", "Rep*", true},
      {"report", "Rep*", false},  // case matters
      {"Re", "Report", true},     // a beginning of a pattern without * matches
      {"Rep", "Report", true},
      {"Report", "Report", true},
      {"Reports", "Report", false},
      {"Letter to Ann", "*", true},
      {"Letter to Ann", "L?tter*", true},
      {"Budget.txt", "*.doc", true},  // the * swallows the rest of the pattern
      {"Any", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches(c.name, c.pattern, MAC_PANE), c.match) << c.name << " ~ " << c.pattern;
  }
  // A name of 63 characters still fits within the 64 of a form with *, so its length alone cannot
  // make it fail.
  std::string longest(63, 'z');
  EXPECT_TRUE(matches(longest.c_str(), "*", MAC_PANE));
  EXPECT_TRUE(matches(longest.c_str(), "zz*", MAC_PANE));
}

}  // namespace
