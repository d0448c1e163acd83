// One program per serial line: the partner takes the device it serves
// (--device) as serial tools agree on it, and gives it back when it ends.
//
// The device gets an exclusive flock, a lock file LCK..NAME in the lock
// folder (ZTMAC_LOCK_DIR, else /run/lock; none when that folder is missing
// or not writable) holding the PID as ten characters and a newline (NAME:
// the device's path below /dev with "/" as "_", as LCK..ttyUSB0), and
// TIOCEXCL. A lock file of a process that is gone is taken over.
#ifndef PARTNER_LINELOCK_H
#define PARTNER_LINELOCK_H

// Takes the device open on fd (opened from path). 1 when taken; 0 when
// another program holds it: *holder is its PID, 0 when none can be found
// (the device is then left unlocked, its settings untouched).
int takeLine(int fd, const char* path, int* holder);

// The live process whose lock file names the device at path (for an
// opening refused as busy), 0 when none does.
int lineHolder(const char* path);

// Gives the device back (before fd is closed): TIOCNXCL and the lock file
// removed. Nothing when takeLine did not take it.
void releaseLine(int fd);

#endif
