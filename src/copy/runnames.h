// The DOS names one Wildcopy or group Copy to the PC has written, so that no
// file of the run replaces another file of the same run: a later name that
// would land on one of them gets a name of its own in the "~N" form of the
// PC aliases. Outside a run nothing is kept and every name passes as it is.
#pragma once

constexpr int RUN_NAME_BYTES = 13;  // a DOS 8.3 name and its NUL

// Starts a run: the table is emptied and names are kept until endRunNames.
void beginRunNames();
// Ends the run; the table is emptied.
void endRunNames();
// During a run, when name (a DOS 8.3 name in a buffer of RUN_NAME_BYTES)
// is one the run has written, rewrites it to the first of BASE~1.EXT,
// BASE~2.EXT, ... (six base characters at most, fewer as the number grows)
// that the run has not written and that names nothing on the PC. 1 with a
// name to write; 0 when no such name is left (name unchanged).
int makeRunNameUnique(char* name);
// During a run, keeps name as written by it.
void noteRunName(const char* name);
