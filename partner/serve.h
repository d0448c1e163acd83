// Serving a line: the loop that moves bytes between a descriptor and the
// protocol engine, paces them at the line speed when asked, injects the
// line faults, and stops on request.
//
// This is also the library entry for in-process tests: fill partnerOptions
// (root at least), then runPartner(fd) on one end of a pseudo-terminal or
// socket pair, from a thread of its own; partnerStop() ends it.
#ifndef PARTNER_SERVE_H
#define PARTNER_SERVE_H

enum ServeResult {
  SERVE_STOPPED = 1,  // partnerStop was called
  SERVE_LINE_LOST,    // the descriptor reported end of file, hang-up or an error
  SERVE_HUNG_UP,      // the hangupAfter fault ended the run
  SERVE_NO_ROOT,      // the root (or the log) could not be opened
};

// Starts the partner on partnerOptions.root (and opens the log), serves fd
// until one of the ServeResult reasons, then abandons any open file and
// closes the log. The descriptor is made non-blocking and is not closed.
int runPartner(int fd);

// Asks a running (or starting) runPartner to return SERVE_STOPPED. Safe in
// a signal handler and from another thread.
void partnerStop();

#endif
