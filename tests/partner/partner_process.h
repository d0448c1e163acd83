// The macpartner program as the child of a test, the one way every test
// starts it: tied to the test process, so that the kernel ends the partner
// (SIGTERM) however the test process ends, by a failed assertion, a crash,
// an abort or a kill from the test runner; and the name under which the PC
// side finds its pseudo-terminal, withdrawn before the partner goes.
//
// A pseudo-terminal's number is given again to the next one opened on the
// machine, so a name left pointing at the pseudo-terminal of a partner that
// has gone may soon name another test's line: a program that opens it then
// reads and writes bytes meant for someone else. So the PC side reaches the
// partner only through a link (pointPtyLink), and the link is removed
// before the partner stops (withdrawPtyLink).
//
// Start the partner from the test's own thread: the tie is to the thread
// that started it.
#ifndef TESTS_PARTNER_PROCESS_H
#define TESTS_PARTNER_PROCESS_H

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

struct PartnerProcess {
  pid_t pid = -1;
  int out = -1;                        // its standard output, read by the test
  int err = -1;                        // its standard error, unless it goes to a file
  int status = -1;                     // exit code once ended (128 + signal when killed)
  const char* program = "macpartner";  // the program of ZTMAC_BIN_DIR it starts

  PartnerProcess() = default;
  PartnerProcess(const PartnerProcess&) = delete;
  PartnerProcess& operator=(const PartnerProcess&) = delete;
  ~PartnerProcess() { stop(); }

  // Starts ZTMAC_BIN_DIR/program with the arguments; standard error goes
  // to errPath (appended) when given, else to the pipe err. Returns false
  // when it could not start.
  bool launch(const std::vector<std::string>& args, const char* errPath = nullptr);
  // The first line of its output within ms milliseconds ("" if none): the
  // path of its pseudo-terminal under --pty.
  std::string firstLine(int ms = 5000);
  // Everything left on its output or error pipe, up to its end.
  static std::string readAll(int fd);
  // Waits for it to end; its exit code (128 + signal when killed).
  int wait();
  // SIGTERM, then waits; closes the pipes. Nothing when not running.
  void stop();
  void closePipes();
};

// Points the link at path (a pseudo-terminal), replacing an older link.
// Returns false when the link cannot be made.
bool pointPtyLink(const std::string& link, const std::string& path);
// Removes the link, so that nothing can open a line by it any more.
void withdrawPtyLink(const std::string& link);

// ---- implementations ----

inline bool PartnerProcess::launch(const std::vector<std::string>& args, const char* errPath) {
  stop();
  const std::string path = std::string(ZTMAC_BIN_DIR) + "/" + program;
  std::vector<std::string> all = {path};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int o[2], e[2] = {-1, -1};
  if (pipe2(o, O_CLOEXEC) != 0) return false;
  const int errFile = errPath ? open(errPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  if ((errPath && errFile < 0) || (!errPath && pipe2(e, O_CLOEXEC) != 0)) {
    close(o[0]);
    close(o[1]);
    if (errFile >= 0) close(errFile);
    return false;
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the test ended before the tie was made
    dup2(o[1], 1);
    dup2(errPath ? errFile : e[1], 2);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  close(o[1]);
  if (e[1] >= 0) close(e[1]);
  if (errFile >= 0) close(errFile);
  if (child < 0) {
    close(o[0]);
    if (e[0] >= 0) close(e[0]);
    return false;
  }
  pid = child;
  out = o[0];
  err = e[0];
  status = -1;
  return true;
}

inline std::string PartnerProcess::firstLine(int ms) {
  std::string line;
  char c;
  struct pollfd p = {out, POLLIN, 0};
  while (out >= 0 && poll(&p, 1, ms) > 0 && read(out, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

inline std::string PartnerProcess::readAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

inline int PartnerProcess::wait() {
  if (pid <= 0) return status;
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
  status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return status;
}

inline void PartnerProcess::stop() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    wait();
  }
  closePipes();
}

inline void PartnerProcess::closePipes() {
  if (out >= 0) close(out);
  if (err >= 0) close(err);
  out = err = -1;
}

inline bool pointPtyLink(const std::string& link, const std::string& path) {
  unlink(link.c_str());
  return !path.empty() && symlink(path.c_str(), link.c_str()) == 0;
}

inline void withdrawPtyLink(const std::string& link) { unlink(link.c_str()); }

#endif
