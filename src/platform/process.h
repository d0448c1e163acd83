// Child programs: start one with an argument list, wait for it, and give
// its result as the DOS exit status.
#pragma once

constexpr int COMMAND_TAIL_LIMIT = 127;  // the DOS command tail's room

// Starts the program at hostPath with args (args[0] is the first argument,
// not the program name; the list ends with a null), the environment
// inherited, and waits for it. While it runs the screen is rendered every
// 50 ms, and with the terminal open its standard input and output are
// /dev/null (it draws through the shared video memory). Returns the DOS exit
// status: the exit code in the low byte; a child ended by a signal gives
// termination type 1 in the high byte (0100h). -1 when it cannot start: no
// such program, not executable, or the arguments joined by blanks longer
// than the 127-character command tail.
int spawnProgram(const char* hostPath, const char* const* args);
