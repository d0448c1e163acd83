// Where an installed program finds its files, and the per-user settings
// record of a program whose own file is not the user's to rewrite.
//
// An installation keeps its programs in PREFIX/bin, the translator modules
// in PREFIX/lib/ztmac and the translator list and samples in
// PREFIX/share/ztmac; the prefix is found from the running program's own
// path, so any prefix works.
#pragma once

// The installation's module and data folders that exist, in DOS form,
// joined by ";" as dosGetPath joins PATH ("" when there are none, or when
// no mapped drive holds them). 1; 0 with buf "" when nothing fits.
int installGetFolders(char* buf, int size);
// 1 when the running program lies in an installation: PREFIX/bin beside a
// PREFIX/share/ztmac that holds the translator list.
int installIsInstalled();

// 1 when the file at the DOS path belongs to the effective user and its
// owner may write it (mode bits and access check), and it lies in no
// installation; 0 otherwise (also when it cannot be found).
int installFileIsUsersOwn(const char* name);

// Reads the per-user settings record: $XDG_CONFIG_HOME/ztmac/settings,
// else $HOME/.config/ztmac/settings. 1 with length bytes in data when the
// file is a regular file of exactly length bytes; 0 (data unchanged)
// otherwise.
int userSettingsRead(void* data, int length);
// Writes the record there (the folders made with mode 0700 when missing,
// the file 0600), through a copy renamed over the old one. 1; 0 when any
// step fails, the old file unchanged.
int userSettingsWrite(const void* data, int length);
// Removes the per-user record, so that the program file's own takes
// effect again. 1 also when there was none; 0 when it cannot be removed.
int userSettingsRemove();
