// The commands of zt over the link: list, receive, send, make, remove,
// eject, free space, back up and restore. Each works on the partner's
// current folder through the requests of link/requests.h and moves files
// with the copy engine (copy/copyone.h); a failed file is reported on stderr
// with its name and the reason, and the run goes on with the next one.
#pragma once

// Outcomes of a run.
constexpr int ZT_EXIT_OK = 0;
constexpr int ZT_EXIT_SOME_FAILED = 1;
constexpr int ZT_EXIT_USAGE = 2;
constexpr int ZT_EXIT_NO_PARTNER = 3;
constexpr int ZT_EXIT_NO_PORT = 4;  // the serial device cannot be opened
constexpr int ZT_EXIT_INTERRUPTED = 130;

// Copies ztOptions' conversions into the settings the engine reads.
void applyZtSettings();
// Runs ztOptions.command with its operands on a link that answers.
void runZtCommand();
// Puts the partner back in the folder path names (as macPath gives it).
void restoreMacFolder(const char* path);
