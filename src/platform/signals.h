// The signals that end the program. What the program has taken over (the
// terminal, the serial lines) registers a routine that gives it back; one
// handler, installed once per signal, runs every registered routine and then
// hands the signal on to the handler that was there before it (one installed
// with SA_SIGINFO gets the signal's information and context), or lets it take
// its default effect. Signals ignored when the handler is installed stay
// ignored.
//
// The signals: those whose default effect ends a process (SIGHUP, SIGINT,
// SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
// SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
// SIGPROF, SIGIO, SIGPWR, SIGSYS and the real-time signals).
#pragma once

using RestoreRoutine = void (*)();

// Adds a routine run on every such signal (at most 4; the same routine once).
// It must be safe in a signal handler. The first call installs the handler.
void signalsRestoreOnFatal(RestoreRoutine routine);
