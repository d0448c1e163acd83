/*
 * Starts a child with posix_spawn and blocks the caller until it has ended. The arguments are
 * checked first, then set behind the host path in a fixed array, so a refused call starts nothing.
 * Whether the terminal is open decides both where the child's standard streams go and whether the
 * wait polls and renders or sleeps in waitpid.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/terminal.h"

extern char** environ;

namespace {

constexpr int RENDER_INTERVAL_MS = 50;
constexpr int MAX_ARGUMENTS = 32;
constexpr int TERMINATED_BY_SIGNAL = 0x0100;

// Counts one blank before each argument but the first: "a" and "bc" give 1 + 3 = 4, as in "a bc".
int tailLength(const char* const* args) {
  int length = 0;
  for (int i = 0; args[i] != nullptr; ++i)
    length += static_cast<int>(std::strlen(args[i])) + (i > 0);
  return length;
}

int waitForChild(pid_t child) {
  for (;;) {
    int status = 0;
    pid_t done = waitpid(child, &status, terminalIsOpen() ? WNOHANG : 0);
    if (done == child) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // Without WUNTRACED waitpid reports no stopped child, so this one was ended by a signal.
      return TERMINATED_BY_SIGNAL;
    }
    if (done < 0 && errno != EINTR) return -1;
    if (done == 0) {
      terminalRender();
      clockSleepMs(RENDER_INTERVAL_MS);
    }
  }
}

}  // namespace

int spawnProgram(const char* hostPath, const char* const* args) {
  int count = 0;
  while (args[count] != nullptr) ++count;
  // Two slots go to the path and the closing null, leaving 30 for arguments.
  if (count + 2 > MAX_ARGUMENTS || tailLength(args) > COMMAND_TAIL_LIMIT) return -1;
  if (hostPath == nullptr || *hostPath == 0 || access(hostPath, X_OK) != 0) return -1;
  char* argv[MAX_ARGUMENTS];
  argv[0] = const_cast<char*>(hostPath);
  for (int i = 0; i < count; ++i) argv[i + 1] = const_cast<char*>(args[i]);
  argv[count + 1] = nullptr;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (terminalIsOpen()) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t child = 0;
  int failed = posix_spawn(&child, hostPath, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  return waitForChild(child);
}
