// Exclusive use of a serial device: one program per line, as serial tools
// agree on it.
//
// Principles of operation
//   A device is taken in three ways at once: an exclusive flock on the open
//   device, a lock file LCK..NAME in the lock folder holding the PID in the
//   UUCP/HDB form (ten characters and a newline; NAME is the device's path
//   below /dev with "/" as "_": LCK..ttyUSB0, LCK..pts_3), and TIOCEXCL, so
//   that no further open succeeds (root is not held back by it). The lock
//   folder is ZTMAC_LOCK_DIR, else /run/lock; a folder that is missing or
//   not writable gets no lock file. A lock file whose PID is no longer
//   alive (or cannot be read) is stale and taken over. The holder of a
//   refused device is read from its lock file, else from /proc/locks.
//
//   Locks live in slots (one per serial port); the lock file of each slot
//   is removed when the slot is released, at exit and on the signals that
//   end the program (portLockReleaseAll is safe in a signal handler).
//   Closing the device ends the flock and TIOCEXCL.
#pragma once

constexpr int PORT_LOCK_SLOTS = 2;
constexpr const char* PORT_LOCK_DIR_VARIABLE = "ZTMAC_LOCK_DIR";
constexpr const char* PORT_LOCK_DIR_DEFAULT = "/run/lock";

// Takes the device open on fd (opened from path) for this process in slot:
// the flock and the lock file (TIOCEXCL is portLockExclude's, once the
// program has opened the device as often as it needs).
// 1 when taken; 0 when another process holds it: *holder is its PID, or 0
// when no PID can be found; the slot is then left free and fd unlocked.
int portLockTake(int slot, int fd, const char* path, int* holder);
// Sets TIOCEXCL on the taken device open on fd: no further opening
// succeeds (except root's) until it is closed or released.
void portLockExclude(int fd);
// Gives up the slot's device (before its descriptor is closed): TIOCNXCL
// on fd (when >= 0), so that the next program can open it even while some
// other process keeps it open, and the lock file removed. Nothing for a
// free slot. Safe in a signal handler.
void portLockRelease(int slot, int fd);
// The program that holds the device at path (for an opening refused as
// busy): its PID, from its lock file or its flock; 0 when none is found.
int portLockHolder(const char* path);
// Removes every lock file this process holds. Safe in a signal handler.
void portLockReleaseAll();
// The lock file the slot holds ("" when it has none), for tests.
const char* portLockFile(int slot);
// The program name of process pid (its command, as ps shows it) in name of
// cap bytes; 0 when it cannot be read.
int portLockProgramName(int pid, char* name, int cap);
