// The DOS name rules: the 12-position form of a PC name, and the legal DOS
// name a copy gives a file it sends to the PC.
#pragma once

constexpr int DOS_FORM_LENGTH = 12;  // 8 name positions, ".", 3 extension positions

// The punctuation a DOS target name may keep (the blank included, which
// makeDosName removes at the end).
extern const char legalNameChars[];

// Rewrites name (a buffer of at least 13 bytes) in the 12-position form:
// up to 8 characters before the first "." in positions 0-7, "." in
// position 8 when the name has one, up to 3 characters after it (further
// "." skipped) in 9-11, blanks elsewhere, a-z upper-cased. "README" gives
// "README" and six blanks; "A.BAT" gives "A", seven blanks, ".BAT".
void normalizeDosName(char* name);
// A legal DOS 8.3 name in place: the 12-position form, every character
// that is not a letter, a digit or one of legalNameChars as "-" (bytes
// 80h-FFh too), then every blank removed. "My Report.txt" gives
// MYREPOR.TXT, "Q&A/Notes" Q&A-NOTE, ".Profile" .PRO.
void makeDosName(char* name);
// The default target name of a copy, in place: for a PC target
// makeDosName, after a drive prefix ("B:") when the second character is
// ":"; a Macintosh target keeps the name.
void toTargetName(char* name, int toPc);
