// The commands of zt that move files, on ztOptions' operands: get, cat and
// backup receive (ztget.cpp), put and restore send (ztput.cpp).
#pragma once

void getCommand();
void catCommand();
void backupCommand();
void putCommand();
void restoreCommand();
