#include "platform/signals.h"

#include <signal.h>

#include <cstring>

namespace {

constexpr int MAX_ROUTINES = 4;

const int NAMED_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGSYS,
};

RestoreRoutine routines[MAX_ROUTINES];
volatile sig_atomic_t routineCount = 0;
int installed = 0;
struct sigaction previous[NSIG];

// A fault comes again at the same instruction and an abort ends the
// process once its handler returns: these end the program whatever an
// earlier handler does.
int endsAnyway(int sig) {
  return sig == SIGILL || sig == SIGTRAP || sig == SIGABRT || sig == SIGBUS || sig == SIGFPE ||
         sig == SIGSEGV || sig == SIGSYS;
}

int hasEarlierHandler(int sig) {
  const struct sigaction& prev = previous[sig];
  if (prev.sa_flags & SA_SIGINFO) return prev.sa_sigaction != nullptr;
  return prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN;
}

void onFatalSignal(int sig, siginfo_t* info, void* context) {
  // Any other signal with an earlier handler is that handler's to decide:
  // when it returns, the program goes on and must find its terminal and
  // lines as it left them; when it exits, the exit hooks give them back.
  int earlier = hasEarlierHandler(sig);
  if (!earlier || endsAnyway(sig)) {
    for (int i = 0; i < routineCount; ++i) routines[i]();
  }
  const struct sigaction& prev = previous[sig];
  if (earlier && (prev.sa_flags & SA_SIGINFO)) {
    prev.sa_sigaction(sig, info, context);
  } else if (earlier) {
    prev.sa_handler(sig);
  } else {
    // The default effect: taken as soon as the handler returns (the signal
    // is blocked until then); a fault comes again at the same instruction.
    signal(sig, SIG_DFL);
    raise(sig);
  }
}

void install(int sig) {
  struct sigaction current;
  if (sigaction(sig, nullptr, &current) != 0) return;
  if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) return;
  previous[sig] = current;
  struct sigaction mine;
  std::memset(&mine, 0, sizeof mine);
  mine.sa_sigaction = onFatalSignal;
  mine.sa_flags = SA_SIGINFO;
  sigfillset(&mine.sa_mask);  // no second signal interrupts the restoring
  sigaction(sig, &mine, nullptr);
}

void installAll() {
  for (int sig : NAMED_SIGNALS) install(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig);
}

}  // namespace

void signalsRestoreOnFatal(RestoreRoutine routine) {
  for (int i = 0; i < routineCount; ++i) {
    if (routines[i] == routine) return;
  }
  if (routineCount == MAX_ROUTINES) return;
  routines[routineCount] = routine;
  routineCount = routineCount + 1;
  if (!installed) {
    installed = 1;
    installAll();
  }
}
