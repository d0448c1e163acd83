// Clearing up after partners that died while they wrote: a partner killed
// in the middle of a write leaves its hidden temporary file (and sidecar)
// in the target's folder, where no later run would remove it.
#ifndef PARTNER_LEFTOVERS_H
#define PARTNER_LEFTOVERS_H

// Removes, in every folder below root (symbolic links not followed), the
// regular files named as partner temporaries whose writing process is no
// longer alive; own: this process's PID counts as gone too (it has written
// nothing yet). A live process's files stay. Returns the number removed.
int removeLeftoverTemps(const char* root, int own);

// The PID a partner temporary's name carries, or 0 when name is none.
int leftoverPid(const char* name);

#endif
