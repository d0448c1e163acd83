// Wild-card patterns over the names of a pane: a typed pattern prepared once
// into fixed positions where "?" stands for any character, then matched
// against each name. PC names are compared in their 12-position form, case
// folded; Macintosh names byte for byte, case kept.
#pragma once

constexpr int PATTERN_LENGTH = 128;     // longest typed pattern
constexpr int MAC_PATTERN_LENGTH = 64;  // longest prepared Macintosh pattern

// Prepares pattern (a buffer of PATTERN_LENGTH + 1 bytes) in place. PC:
// the 12-position form (files/names.h), then in positions 0-7 and,
// independently, in 9-11 every position from the first "*" on becomes "?"
// ("*.*" is eight "?", ".", three "?"; "*" is eight "?" and four blanks, so
// it matches only names without an extension). Macintosh: the text as typed,
// from its first "*" on "?" up to position 63; never longer than 64.
void preparePcPattern(char* pattern);
void prepareMacPattern(char* pattern);

// 1 when name matches the prepared pattern: walked together position by
// position, a "?" on either side or equal bytes go on, the end of the name
// matches, the end of the pattern before it does not. PC names are first
// put in the 12-position form, and there the "." of the pattern also
// matches the blank of a name without an extension, so "*.*" matches README
// while "*" still misses README.TXT. A Macintosh name that is a beginning
// of the pattern matches (the pattern Report matches Rep).
int matchPcPattern(const char* name, const char* pattern);
int matchMacPattern(const char* name, const char* pattern);
