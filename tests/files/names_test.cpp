/*
 * Feeds sample names to the DOS name rules and compares each result with a fixed expected string.
 * The rules rewrite a writable character buffer in place, so two tables go through one helper that
 * copies, converts and returns the text. The last test calls its function directly, since that one
 * also takes a flag.
 */
#include "files/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The buffer is larger than the input because a rule may lengthen the name: an empty one becomes
// 12 spaces.
std::string applied(void (*rule)(char*), const std::string& name) {
  char buffer[128];
  snprintf(buffer, sizeof buffer, "%s", name.c_str());
  rule(buffer);
  return buffer;
}

// The name splits at the first dot and later dots vanish, so "a.b.c.d" gives A and BCD.
TEST(Names, TwelvePositionForm) {
  struct Case {
    const char* name;
    const char* form;
  } cases[] = {
      {"README", "README      "},
      {"A.BAT", "A       .BAT"},
      {"readme.txt", "README  .TXT"},
      {"LONGERNAME.C", "LONGERNA.C  "},
      {"a.b.c.d", "A       .BCD"},
      {"x.text", "X       .TEX"},
      {".profile", "        .PRO"},
      {"", "            "},
      {"\xE9t\xE9.doc", "\xE9T\xE9     .DOC"},  // only ASCII letters change case
  };
  for (const Case& c : cases) EXPECT_EQ(applied(normalizeDosName, c.name), c.form) << c.name;
}

// The 8 characters are counted before spaces are dropped: "Budget 1988" is cut to "Budget 1" and
// ends as BUDGET1, not BUDGET19.
TEST(Names, LegalDosNames) {
  struct Case {
    const char* name;
    const char* dos;
  } cases[] = {
      {"My Report.txt", "MYREPOR.TXT"},  {"Budget 1988", "BUDGET1"},
      {"Q&A/Notes", "Q&A-NOTE"},         {".Profile", ".PRO"},
      {"Annual Report 1988", "ANNUALR"}, {"a*b?c:d.e+f", "A-B-C-D.E-F"},
      {"caf\x8E.\xA5", "CAF-.-"},  // 80h-FFh become "-"
      {"{x}(y)!@#$%^&'`-_", "{X}(Y)!@"}, {"NOEXT.", "NOEXT."},
  };
  for (const Case& c : cases) EXPECT_EQ(applied(makeDosName, c.name), c.dos) << c.name;
}

TEST(Names, TargetNameKeepsADrivePrefixAndMacintoshNames) {
  char name[128] = "B:My Report.txt";
  toTargetName(name, 1);
  EXPECT_STREQ(name, "B:MYREPOR.TXT");
  char mac[128] = "My Report.txt";
  toTargetName(mac, 0);
  EXPECT_STREQ(mac, "My Report.txt");
  char plain[128] = "Dear John";
  toTargetName(plain, 1);
  EXPECT_STREQ(plain, "DEARJOH");  // its first 8 characters are "Dear Joh"
}

}  // namespace
