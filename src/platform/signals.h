// The signals that end the program. What the program has taken over (the
// terminal, the serial lines) registers a routine that gives it back; one
// handler, installed once per signal, runs every registered routine and then
// hands the signal on to the handler that was there before it (one installed
// with SA_SIGINFO gets the signal's information and context), or lets it take
// its default effect. Signals ignored when the handler is installed stay
// ignored. A signal that a handler installed earlier takes, other than a
// fault or an abort (SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV,
// SIGSYS), goes to that handler alone: the program may go on after it, with
// its terminal and lines as they were (if it exits, the exit hooks restore).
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
