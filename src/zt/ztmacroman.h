// Macintosh Roman, the character set of Macintosh names on the line, and
// UTF-8, the host's: names are converted both ways at the edge of zt, so
// that listings, operands, messages and the files written all read as the
// user typed and sees them.
#pragma once
#include <string>

// Unicode code points of the Macintosh Roman characters 80h-FFh (00h-7Fh
// are ASCII).
extern const unsigned short ztMacRomanUnicode[128];

// The UTF-8 spelling of a string of Macintosh Roman bytes.
std::string macRomanToUtf8(const char* mac);
// The Macintosh Roman bytes of a UTF-8 string, NUL-terminated in out (size
// bytes); a letter followed by a combining accent (the decomposed form
// macOS writes) is taken as the accented letter. 1; 0 when the text is not
// valid UTF-8, holds a character that Macintosh Roman lacks, or does not
// fit (out then "").
int utf8ToMacRoman(const char* utf8, char* out, int size);
