// macpartner: serves host folders as Macintosh volumes over a serial line or
// a pseudo-terminal, as the Macintosh partner of ZTMAC.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "partner/leftovers.h"
#include "partner/linelock.h"
#include "partner/options.h"
#include "partner/serve.h"

namespace {

// Printed by --version on standard output, after which parseArguments exits at once, so neither
// --root nor a line is needed to ask for it.
constexpr const char* PARTNER_VERSION = "2.00";

const char USAGE[] =
    "usage: macpartner --root DIR (--pty | --device PATH) [options]\n"
    "\n"
    "Serves the folders inside DIR as Macintosh volumes to ZTMAC over a serial\n"
    "line. Files keep their type, creator and resource fork in AppleDouble\n"
    "\"._name\" sidecars as macOS writes them; a \"/\" in a Macintosh name is a\n"
    "\":\" in the host name. Names the PC sends cannot reach outside DIR.\n"
    "\n"
    "Line:\n"
    "  --root DIR          folder whose subfolders are the volumes (required)\n"
    "  --pty               create a pseudo-terminal, print its path as the first\n"
    "                      line of standard output, and serve it until stopped;\n"
    "                      the other end may close and open it again; the\n"
    "                      line counts as present (DSR) while it runs\n"
    "  --device PATH       serve a serial port (8 data bits, no parity, 1 stop\n"
    "                      bit, DTR and RTS on while running, so that the\n"
    "                      PC sees DSR)\n"
    "  --baud N            line speed: 9600, 19200, 38400 or 57600 (default 57600)\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "Tests and benchmarks:\n"
    "  --pace              deliver bytes at the line speed in both directions\n"
    "                      (for a pseudo-terminal, which has no speed of its own)\n"
    "  --log FILE          write one line per request served:\n"
    "                      CODE ARG OUTCOME [DETAIL], e.g. \"08 - ok Disk:Folder:\",\n"
    "                      \"00 0 none Disk:New\", \"03 512 ok\", \"05 - err=47\";\n"
    "                      lines beginning with # are notes\n"
    "  --corrupt-every N   corrupt the checksum of every Nth answer frame\n"
    "  --drop-frame-every N  leave every Nth answer frame unsent\n"
    "  --drop-ack-every N  leave every Nth 06h unsent\n"
    "  --drop-request-every N  take no notice of every Nth request frame that\n"
    "                      arrives whole, as if the line had lost it\n"
    "  --corrupt-byte N[,N...]  invert the bits of the Nth byte sent (counted\n"
    "                      from 1 over the run); up to 16 bytes\n"
    "  --drop-byte N[,N...]  leave the Nth byte sent out; up to 16 bytes\n"
    "  --silent-after N    send nothing more once N bytes have crossed the line\n"
    "                      (both directions counted)\n"
    "  --hangup-after N    once N bytes have crossed the line, hang up: close\n"
    "                      the line and exit\n"
    "  --full              report every volume full: no free space, data refused\n"
    "  --free-kb N         report at most N kilobytes free\n"
    "  --fill-after N      the volumes fill once N bytes of file data have been\n"
    "                      stored this run: later data is refused as disk full,\n"
    "                      while the free space reported stays as it was\n"
    "  --refuse-writes     treat every volume as locked\n"
    "  --refuse-after N    as --fill-after, the data refused as by a locked\n"
    "                      volume\n"
    "\n"
    "Stop it with SIGINT or SIGTERM. Exit status 0 when stopped or hung up,\n"
    "1 when the root, the log or the line cannot be opened, another program\n"
    "holds the device, or the line is lost, 2 for a wrong command line.\n"
    "\n"
    "A device is held alone while served (flock, TIOCEXCL and a lock file\n"
    "LCK..NAME holding the PID in ZTMAC_LOCK_DIR, default /run/lock). At start\n"
    "the hidden temporaries that partners killed while writing left below DIR\n"
    "are removed.\n";

// Returns 2, the exit status for a wrong command line, so that parseArguments can hand it straight
// back to main. A null arg leaves out the colon and the argument.
int usageError(const char* text, const char* arg) {
  fprintf(stderr, "macpartner: %s%s%s\n", text, arg ? ": " : "", arg ? arg : "");
  fprintf(stderr, "Try 'macpartner --help'.\n");
  return 2;
}

// Parses "N[,N...]" into the free slots of a chosen-byte list.
bool parseList(const char* s, long* list) {
  // A zero entry marks a free slot, so an option given twice adds to its list instead of replacing
  // it: "5,9" followed by "12" leaves 5, 9, 12.
  int slot = 0;
  while (slot < MAX_CHOSEN_BYTES && list[slot]) slot++;
  for (;;) {
    char* end;
    // strtol reports overflow only through errno and never clears it, so an old error has to be
    // wiped before each number.
    errno = 0;
    const long v = strtol(s, &end, 10);
    // An empty item, as in "5,,9" or after a trailing comma, leaves end at s. Zero is refused
    // because it would read as a free slot, and a full list refuses the next number before it is
    // stored.
    if (errno || end == s || v <= 0 || slot >= MAX_CHOSEN_BYTES) return false;
    list[slot++] = v;
    if (*end == 0) return true;
    if (*end != ',') return false;
    s = end + 1;
  }
}

// Accepts one positive decimal number that fills the whole argument: "12" passes, while "12x",
// "0", an empty string and an overflowing value fail. The target is written only on success.
bool parseCount(const char* s, long* out) {
  char* end;
  errno = 0;
  const long v = strtol(s, &end, 10);
  if (errno || end == s || *end || v <= 0) return false;
  *out = v;
  return true;
}

// Maps a plain number to its termios constant. 0 means an unsupported speed; parseArguments
// rejects that, so makeRaw is only ever given one of the four real speeds.
speed_t speedOf(long baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return 0;
  }
}

// Does nothing but pass the stop on. Restoring the line is left to main, which does it after
// runPartner returns.
void onSignal(int) { partnerStop(); }

// Puts a terminal into a state where every byte value passes unchanged in both directions. Used
// for the serial port and for the far end of the pseudo-terminal; when the settings cannot be
// read, it leaves them as they are.
void makeRaw(int fd, speed_t speed) {
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  // CLOCAL ignores the modem control lines, so a missing carrier neither blocks nor ends the line;
  // CREAD turns the receiver on.
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB);
  // With software flow control on, the bytes 11h and 13h would be taken as start and stop signals
  // instead of reaching the program as data.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With VMIN 1 and VTIME 0 a blocking read waits until at least one byte is there and has no
  // timeout of its own.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  tcsetattr(fd, TCSANOW, &t);
}

// The choice of line. After a successful parse exactly one of the two is set: pty is true, or
// device is not null.
struct Command {
  bool pty;
  const char* device;
};

// Parses the command line into partnerOptions; returns 0 or an exit status.
int parseArguments(int argc, char** argv, Command* cmd) {
  // Options that take one positive number, each with the field it fills, so a new one needs only a
  // row here and its line in USAGE.
  struct Valued {
    const char* name;
    long* target;
  } counts[] = {{"--corrupt-every", &partnerOptions.corruptEvery},
                {"--drop-frame-every", &partnerOptions.dropFrameEvery},
                {"--drop-ack-every", &partnerOptions.dropAckEvery},
                {"--drop-request-every", &partnerOptions.dropRequestEvery},
                {"--silent-after", &partnerOptions.silentAfter},
                {"--hangup-after", &partnerOptions.hangupAfter},
                {"--free-kb", &partnerOptions.freeLimitKb},
                {"--fill-after", &partnerOptions.fillAfter},
                {"--refuse-after", &partnerOptions.refuseAfter},
                {"--baud", &partnerOptions.baud}};
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    const bool hasValue = i + 1 < argc;
    bool done = false;
    for (const Valued& v : counts) {
      if (strcmp(a, v.name) != 0) continue;
      // A missing value is caught before argv[i + 1] is parsed, since the entry after the last
      // argument is a null pointer.
      if (!hasValue || !parseCount(argv[i + 1], v.target))
        return usageError("needs a positive number", a);
      // Steps over the value, which would otherwise be read as the next option.
      i++;
      done = true;
    }
    if (done) continue;
    if (strcmp(a, "--corrupt-byte") == 0 || strcmp(a, "--drop-byte") == 0) {
      // The third character tells the two options apart: "--corrupt-byte" has c there,
      // "--drop-byte" has d.
      long* list = a[2] == 'c' ? partnerOptions.corruptBytes : partnerOptions.dropBytes;
      if (!hasValue || !parseList(argv[i + 1], list)) {
        return usageError("needs positive byte numbers, at most 16", a);
      }
      i++;
      continue;
    }
    if (strcmp(a, "--help") == 0) {
      fputs(USAGE, stdout);
      // Buffered output can fail as late as the flush, for example on a full disk, so the exit
      // status depends on it.
      exit(fflush(stdout) == 0 ? 0 : 1);
    } else if (strcmp(a, "--version") == 0) {
      printf("macpartner %s\n", PARTNER_VERSION);
      exit(fflush(stdout) == 0 ? 0 : 1);
    } else if (strcmp(a, "--pty") == 0) {
      cmd->pty = true;
    } else if (strcmp(a, "--pace") == 0) {
      partnerOptions.pace = 1;
    } else if (strcmp(a, "--full") == 0) {
      partnerOptions.fullVolume = 1;
    } else if (strcmp(a, "--refuse-writes") == 0) {
      partnerOptions.refuseWrites = 1;
    } else if ((strcmp(a, "--root") == 0 || strcmp(a, "--device") == 0 ||
                strcmp(a, "--log") == 0)) {
      if (!hasValue) return usageError("needs a value", a);
      const char* v = argv[++i];
      // Only --root, --device and --log get here, and their third characters r, d and l differ.
      // The pointers refer into argv, which lives as long as the program, so nothing is copied.
      if (a[2] == 'r') partnerOptions.root = v;
      if (a[2] == 'd') cmd->device = v;
      if (a[2] == 'l') partnerOptions.logPath = v;
    } else {
      return usageError("unknown option", a);
    }
  }
  if (!partnerOptions.root) return usageError("--root is required", nullptr);
  // True when both options or neither were given: with both it compares true with true, with
  // neither false with false.
  if (cmd->pty == (cmd->device != nullptr))
    return usageError("give exactly one of --pty and --device", nullptr);
  // Checked once after the loop, so that it covers the preset speed as well as one given with
  // --baud.
  if (!speedOf(partnerOptions.baud))
    return usageError("--baud must be 9600, 19200, 38400 or 57600", nullptr);
  return 0;
}

// Creates the pseudo-terminal, returns its master side and leaves the opened other end in *holder.
// Both must stay open while the line is served; main closes them. Returns -1 on failure.
int openPty(int* holder) {
  // O_NOCTTY keeps the new terminal from becoming this process's controlling terminal, and
  // O_CLOEXEC keeps it out of programs started by exec.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const char* name = ptsname(master);
  // Holding the other end open keeps the line alive while the PC side
  // closes and opens it again, and keeps its settings raw.
  *holder = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (*holder < 0) return -1;
  // Done before the path is printed, so whoever opens the path finds the line already raw, without
  // echo or line editing.
  makeRaw(*holder, speedOf(partnerOptions.baud));
  printf("%s\n", name);
  // Standard output is fully buffered when it is a pipe, so without the flush a program waiting
  // for the path would not see it while the partner runs.
  fflush(stdout);
  return master;
}

}  // namespace

int main(int argc, char** argv) {
  Command cmd = {false, nullptr};
  const int status = parseArguments(argc, argv, &cmd);
  if (status) return status;
  struct stat st;
  // stat follows symbolic links, so a link to a folder is accepted as the root.
  if (stat(partnerOptions.root, &st) != 0 || !S_ISDIR(st.st_mode)) {
    fprintf(stderr, "macpartner: %s: not a folder\n", partnerOptions.root);
    return 1;
  }
  // Temporaries of partners killed while they wrote; this run has none yet.
  removeLeftoverTemps(partnerOptions.root, 1);
  // Writing to a closed pipe or socket, such as a log reader that has gone away, then fails with
  // EPIPE instead of killing the process before the line is restored.
  signal(SIGPIPE, SIG_IGN);
  // The zeroed flags leave out SA_RESTART, so a signal makes a blocking read or similar call
  // return with EINTR rather than resume by itself.
  struct sigaction sa = {};
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);

  int holder = -1, fd;
  struct termios saved;
  if (cmd.pty) {
    fd = openPty(&holder);
  } else {
    // Without O_NONBLOCK the open of a serial port can wait for a carrier, because CLOCAL is set
    // only later, in makeRaw.
    fd = open(cmd.device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int owner = 0;
    // Busy at the opening: another program holds it exclusively.
    const bool busy = fd < 0 && errno == EBUSY;
    if (busy) owner = lineHolder(cmd.device);
    // Any open error other than EBUSY skips this block and is reported below from errno. takeLine
    // is tried only on a descriptor that did open.
    if (busy || (fd >= 0 && !takeLine(fd, cmd.device, &owner))) {
      if (fd >= 0) close(fd);
      // owner stays 0 when no PID could be found, which selects the message without one.
      if (owner > 0) {
        fprintf(stderr, "macpartner: %s: in use by PID %d\n", cmd.device, owner);
      } else {
        fprintf(stderr, "macpartner: %s: in use by another program\n", cmd.device);
      }
      return 1;
    }
    if (fd >= 0) {
      // Saved after the line has been taken and before makeRaw changes it, so that the port can be
      // given back with the settings it had.
      tcgetattr(fd, &saved);
      makeRaw(fd, speedOf(partnerOptions.baud));
      int lines = TIOCM_DTR | TIOCM_RTS;
      ioctl(fd, TIOCMBIS, &lines);  // "present" for the PC's DSR
    }
  }
  if (fd < 0) {
    fprintf(stderr, "macpartner: cannot open the line: %s\n", strerror(errno));
    return 1;
  }
  const int result = runPartner(fd);
  // Undone while the line is still held: modem lines off, old settings back, and only then the
  // release, so the next program to take the port does not have its settings overwritten. A
  // pseudo-terminal needs none of this, as it vanishes once closed.
  if (!cmd.pty) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    tcsetattr(fd, TCSANOW, &saved);
    releaseLine(fd);
  }
  close(fd);
  if (holder >= 0) close(holder);
  // Reported after the cleanup, so a run that ends in an error also gives the line back. Any other
  // result counts as a normal stop, with status 0.
  if (result == SERVE_NO_ROOT) {
    fprintf(stderr, "macpartner: cannot open %s\n",
            partnerOptions.logPath ? "the root or the log" : "the root");
    return 1;
  }
  if (result == SERVE_LINE_LOST) {
    fprintf(stderr, "macpartner: the line was lost\n");
    return 1;
  }
  return 0;
}
