// The stop a signal asks for: Ctrl-C (SIGINT) and SIGTERM, once caught
// (hostCatchInterrupt, platform/hostfiles.h), are counted here, and every
// wait on the serial line ends once a stop has been asked for.
#pragma once

// Counts one more stop asked for (safe in a signal handler). The number of
// stops asked for so far.
int hostCountStop();
// 1 once a stop has been asked for.
int hostStopRequested();
